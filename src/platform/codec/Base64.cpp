/*
 * Converts bytes to Base64 text and back in groups of three bytes and four characters, using an
 * alphabet string and a reverse table built from it at compile time. EncodeInto and DecodeInto
 * size their output exactly before they write through a raw pointer, so the size formulas and the
 * loops must change together. Encode and Decode only supply a fresh buffer to them.
 */
#include "platform/codec/Base64.h"

#include <array>

#include <fmt/format.h>

namespace engine::Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A real sextet is at most 63, while both markers have their top two bits set, so one test against
// 0xC0 catches either.
constexpr uint8_t kInvalid = 0xFF;
constexpr uint8_t kPad = 0xFE;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    table['='] = kPad;
    return table;
}
constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// Trailing padding is stripped before the table lookups, so an '=' that gets here stands where
// data belongs and earns its own message.
CodecError InvalidCharacter(std::string_view text, size_t position) {
    const auto code = static_cast<unsigned char>(text[position]);
    if (code == '=') {
        return {fmt::format("Base64 text has padding '=' in the middle, at position {}", position)};
    }
    return {fmt::format("Base64 text has an invalid character (code {}) at position {}", code, position)};
}

}  // namespace

void EncodeInto(std::span<const uint8_t> bytes, std::string& out) {
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    char* write = out.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[(group >> 12) & 63];
        *write++ = kAlphabet[(group >> 6) & 63];
        *write++ = kAlphabet[group & 63];
    }
    // One byte left over fills two characters and two bytes fill three, with the unused low bits
    // zero. The single byte 0x4D makes the group 0x4D0000, so the indices are 19 and 16 and the
    // text is "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[(group >> 12) & 63];
        *write++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *write++ = '=';
    }
}

std::string Encode(std::span<const uint8_t> bytes) {
    std::string out;
    EncodeInto(bytes, out);
    return out;
}

// After an invalid character `out` keeps its computed size with only the groups before it decoded,
// so its contents count only on success.
CodecResult<size_t> DecodeInto(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.size() % 4 != 0) {
        return CodecError{
            fmt::format("Base64 text is {} characters long, which is not a multiple of 4", text.size())};
    }
    if (text.empty()) return size_t{0};

    // Only the last group may carry padding: "xx==" or "xxx=".
    size_t padding = 0;
    // The length is a non-zero multiple of 4 by now, so the character before the last one exists.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const size_t dataChars = text.size() - padding;
    // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes.
    out.resize(text.size() / 4 * 3 - padding);

    uint8_t* write = out.data();
    size_t i = 0;
    for (; i + 4 <= dataChars; i += 4) {
        const uint8_t a = kDecode[static_cast<unsigned char>(text[i])];
        const uint8_t b = kDecode[static_cast<unsigned char>(text[i + 1])];
        const uint8_t c = kDecode[static_cast<unsigned char>(text[i + 2])];
        const uint8_t d = kDecode[static_cast<unsigned char>(text[i + 3])];
        // One test covers all four lookups. The scan needs no end condition, because at least one
        // of the four is known to fail it.
        if ((a | b | c | d) & 0xC0) {
            for (size_t at = i;; ++at) {
                if (kDecode[static_cast<unsigned char>(text[at])] & 0xC0) return InvalidCharacter(text, at);
            }
        }
        const uint32_t group = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6 | d;
        *write++ = static_cast<uint8_t>(group >> 16);
        *write++ = static_cast<uint8_t>(group >> 8);
        *write++ = static_cast<uint8_t>(group);
    }
    if (padding > 0) {
        uint32_t group = 0;
        // Two or three data characters remain. For "TQ==" the sextets 19 and 16 land at bits 18
        // and 12, which gives 0x4D0000 and the one byte 0x4D.
        for (size_t at = i; at < dataChars; ++at) {
            const uint8_t sextet = kDecode[static_cast<unsigned char>(text[at])];
            if (sextet & 0xC0) return InvalidCharacter(text, at);
            group |= uint32_t{sextet} << (18 - 6 * (at - i));
        }
        *write++ = static_cast<uint8_t>(group >> 16);
        if (padding == 1) *write++ = static_cast<uint8_t>(group >> 8);
    }
    return out.size();
}

CodecResult<std::vector<uint8_t>> Decode(std::string_view text) {
    std::vector<uint8_t> out;
    auto decoded = DecodeInto(text, out);
    if (!decoded) return CodecError{decoded.error()};
    return out;
}

}  // namespace engine::Base64
