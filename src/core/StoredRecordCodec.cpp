/*
 * Turns a serialised record graph into masked, URL-escaped text and back. On the way out,
 * WriteGraph checks graph_ against the reader's limits and fills bytes_ and capacity_, and
 * TextFromGraph then pads, encodes and masks those bytes. On the way in, GraphFromText undoes the
 * text layers and leaves the decoded bytes in bytes_ for DecodeGraph. These members are working
 * storage shared by both directions, so a call overwrites what the last one left, and one codec
 * must not serve two calls at once.
 */
#include "core/StoredRecordCodec.h"

#include <fmt/format.h>

#include "platform/codec/Base64.h"
#include "platform/codec/UrlEscape.h"
#include "platform/codec/Utf.h"

engine::CodecResult<StoredRecordCodec> StoredRecordCodec::Create(std::string_view encryptionKey,
                                                                 int iterationLimit,
                                                                 std::string libraryName) {
    // The length is judged in UTF-16 units, not bytes: "é" takes two bytes in UTF-8 but counts
    // once here, and its code 233 is in range.
    std::u16string key = engine::Utf::Utf8ToUtf16(encryptionKey);
    bool latin1 = true;
    for (char16_t unit : key) latin1 = latin1 && unit < 256;
    if (key.size() != KeyLength || !latin1) {
        return engine::CodecError{fmt::format(
            "the EncryptionKey setting must be {} characters with codes below 256 (it has {} characters{})",
            KeyLength, key.size(), latin1 ? "" : ", some outside that range")};
    }
    if (iterationLimit < 1) {
        return engine::CodecError{
            fmt::format("the IterationLimit setting must be at least 1, not {}", iterationLimit)};
    }
    return StoredRecordCodec(std::move(key), iterationLimit, std::move(libraryName));
}

StoredRecordCodec::StoredRecordCodec(std::u16string key, int iterationLimit, std::string libraryName)
    : key_(std::move(key)), iterationLimit_(iterationLimit), libraryName_(std::move(libraryName)) {}

void StoredRecordCodec::XorPass(std::u16string& text, std::u16string_view key, int iterationLimit) {
    const size_t length = text.size();
    if (length == 0 || key.empty() || iterationLimit < 1) return;
    const auto limit = static_cast<size_t>(iterationLimit);
    // The division rounds down, so more units than the limit can be masked: with a limit of 500,
    // 1200 units give a step of 2 and 600 masked units, while 999 units give a step of 1 and all
    // 999 are masked.
    const size_t step = length < limit ? 1 : length / limit;
    const size_t count = length / step;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * step;
        // The key is indexed by the position in the text, not by the pass count, so a step of 2
        // with a 14-unit key uses just its 7 even positions.
        text[at] = static_cast<char16_t>(text[at] ^ key[at % key.size()]);
    }
}

engine::CodecResult<size_t> StoredRecordCodec::WriteGraph() {
    // The count comes from the encoder's last Encode call, so this must run right after the Encode
    // that filled graph_.
    if (encoder_.listEntries() > engine::nrbf::kMaxRecordListEntries) {
        return engine::CodecError{fmt::format("the record's lists hold {} entries; the game reads at most {}",
                                              encoder_.listEntries(), engine::nrbf::kMaxRecordListEntries)};
    }
    if (std::string refused = reader_.ExceedsLimits(graph_); !refused.empty()) {
        return engine::CodecError{std::move(refused)};
    }
    bytes_.clear();
    const auto written = writer_.Write(graph_, bytes_);
    if (!written) return engine::CodecError{written.error()};
    capacity_ = written->bufferCapacity;
    return written->length;
}

engine::CodecResult<std::string> StoredRecordCodec::TextFromGraph(size_t length, size_t capacity) {
    // The whole buffer of the stream: the graph, then zero bytes up to its capacity.
    bytes_.resize(std::max(length, capacity), 0);
    std::string base64;
    engine::Base64::EncodeInto(bytes_, base64);
    if (base64.empty()) return std::string();
    // Base64 text is ASCII, so its UTF-16 form has one unit per character.
    std::u16string masked(base64.begin(), base64.end());
    // Base64 characters are below 128 and key units below 256, so masked units stay below 256 and
    // none can be a surrogate that UTF-8 could not carry.
    XorPass(masked, key_, iterationLimit_);
    std::string text = engine::UrlEscape::Escape(engine::Utf::Utf16ToUtf8(masked));
    // Escaping can turn one byte into three, so the limit is tested on the final text, the same
    // size GraphFromText tests.
    if (text.size() > MaxTextBytes) {
        return engine::CodecError{fmt::format("the stored text would be {} bytes; the game reads at most {}",
                                              text.size(), MaxTextBytes)};
    }
    return text;
}

engine::CodecResult<bool> StoredRecordCodec::GraphFromText(std::string_view text) {
    if (text.size() > MaxTextBytes) {
        return engine::CodecError{
            fmt::format("the stored text is {} bytes; the game reads at most {}", text.size(), MaxTextBytes)};
    }
    const auto unescaped = engine::UrlEscape::Unescape(text);
    if (!unescaped) return engine::CodecError{unescaped.error()};
    std::u16string units = engine::Utf::Utf8ToUtf16(*unescaped);
    // Masking keeps the length, so the step worked out here matches the one used for writing, as
    // long as the iteration limit is the same too.
    XorPass(units, key_, iterationLimit_);
    // Empty text means no record, not an error. bytes_ then still holds an earlier call's data, so
    // the caller must test the result before using it.
    if (units.empty()) return false;

    std::string base64(units.size(), '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Anything outside ASCII is not Base64; it becomes a byte the decoder refuses.
        base64[i] = units[i] < 128 ? static_cast<char>(units[i]) : '\x80';
    }
    const auto decoded = engine::Base64::DecodeInto(base64, bytes_);
    if (!decoded) return engine::CodecError{decoded.error()};
    return true;
}
