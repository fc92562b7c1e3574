/*
 * Walks a PNG from chunk to chunk by the declared lengths, stepping over data and CRCs without
 * reading them. Each length is tested against the format's limit, the bytes left and the size cap
 * before the position moves.
 */
#include "platform/codec/PngChunks.h"

#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t kMaxLength = 0x7FFFFFFF;

uint32_t BigEndian32(const uint8_t* at) {
    // Each byte is widened before its shift, so a high byte of 0x80 or more does not overflow a
    // signed int.
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

// Image data is streamed by decoders in small pieces, so only the file's size bounds it.
bool IsImageData(std::string_view type) {
    return type == "IDAT" || type == "fdAT";
}

// The type for a message: its four letters when they are letters, else their codes.
std::string Printable(const uint8_t* type) {
    bool letters = true;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = type[i];
        letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    }
    if (letters) return std::string(reinterpret_cast<const char*>(type), 4);
    // Yields eight hex digits, such as "00010203", which can never equal a four-letter type in the
    // comparisons made by Check.
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", type[0], type[1], type[2], type[3]);
}

}  // namespace

CodecResult<size_t> PngChunks::Check(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        return CodecError{"not a PNG file (no PNG signature)"};
    }
    size_t at = sizeof kSignature;
    for (size_t count = 1;; ++count) {
        // Cannot wrap, since a chunk is stepped over only after it was found to fit.
        const size_t left = bytes.size() - at;
        if (left < 8) {
            return CodecError{fmt::format("the file ends at byte {} without its IEND chunk", bytes.size())};
        }
        const uint32_t length = BigEndian32(bytes.data() + at);
        const std::string type = Printable(bytes.data() + at + 4);
        if (length > kMaxLength) {
            return CodecError{
                fmt::format("chunk {} ({}) claims {} bytes, beyond the format's limit", count, type, length)};
        }
        // The 12 bytes are length, type and CRC, so a 13-byte IHDR needs 25.
        if (size_t{length} + 12 > left) {
            // With 8 to 11 bytes left the subtraction would wrap, so 0 is reported.
            return CodecError{fmt::format("chunk {} ({}) claims {} bytes, but the file has {} left", count,
                                          type, length, left < 12 ? 0 : left - 12)};
        }
        if (!IsImageData(type) && length > MaxChunkBytes) {
            return CodecError{fmt::format("chunk {} ({}) holds {} bytes; at most {} are read", count, type,
                                          length, MaxChunkBytes)};
        }
        at += size_t{length} + 12;
        // Anything after IEND is ignored.
        if (type == "IEND") return count;
    }
}

}  // namespace engine
