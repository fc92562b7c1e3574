// UTF-8 helpers for text widgets: stepping through code points without allocating.
#pragma once

#include <string_view>

namespace engine::utf8 {

// Bytes of the sequence a lead byte starts; 1 for a stray continuation or invalid byte.
inline size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// The code point at `at`, advancing past it; malformed bytes read as U+FFFD, one byte at a time.
inline char32_t Next(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = SequenceLength(lead);
    if (lead >= 0x80 && (length == 1 || at + length > text.size())) {
        ++at;
        return 0xFFFD;
    }
    char32_t codepoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    at += length;
    return codepoint;
}

inline size_t Count(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += SequenceLength(static_cast<unsigned char>(text[at]))) ++count;
    return count;
}

}  // namespace engine::utf8
