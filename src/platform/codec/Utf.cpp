#include "platform/codec/Utf.h"

#include <algorithm>

namespace engine::Utf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Writes the UTF-8 form of one code point (at most four bytes); answers the end.
char* WriteUtf8(char32_t codePoint, char* out) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacement;
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | codePoint >> 6);
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | codePoint >> 12);
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | codePoint >> 18);
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Writes one code point as one or two UTF-16 units; answers the end.
char16_t* WriteUtf16(char32_t codePoint, char16_t* out) {
    if (codePoint < 0x10000) {
        *out++ = static_cast<char16_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    // Never more units than bytes. Save records run to thousands of characters, so the output is
    // written through a pointer rather than appended to.
    std::u16string out(utf8.size(), u'\0');
    char16_t* write = out.data();
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *write++ = lead;
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which excludes overlong forms,
        // surrogates and values above U+10FFFF), per the Unicode table of well-formed sequences.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            *write++ = static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        char32_t codePoint = lead & (0x7F >> length);
        size_t taken = 1;
        for (; taken < length && i + taken < utf8.size(); ++taken) {
            const auto byte = static_cast<unsigned char>(utf8[i + taken]);
            const bool inRange = taken == 1 ? byte >= low && byte <= high : IsContinuation(byte);
            if (!inRange) break;
            codePoint = codePoint << 6 | (byte & 0x3F);
        }
        write = taken == length ? WriteUtf16(codePoint, write) : WriteUtf16(kReplacement, write);
        i += taken;
    }
    out.resize(static_cast<size_t>(write - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    // At most three bytes per unit; a surrogate pair (two units) makes four.
    std::string out(utf16.size() * 3, '\0');
    char* write = out.data();
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (unit < 0x80) {
            *write++ = static_cast<char>(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        write = WriteUtf8(unit, write);
    }
    out.resize(static_cast<size_t>(write - out.data()));
    return out;
}

}  // namespace engine::Utf
