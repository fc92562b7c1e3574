/*
 * Escapes bytes for storage and restores them, each in one pass that writes through a pointer into
 * a buffer sized for the worst case and trimmed at the end. Escape decides by a table built at
 * compile time, while Unescape reads the digits and reports bad input as an error.
 */
#include "platform/codec/UrlEscape.h"

#include <array>

#include <fmt/format.h>

namespace engine::UrlEscape {
namespace {

// Contains '+' and '%' themselves, so a literal one becomes %2b or %25 and Unescape cannot mistake
// it for a space or an escape.
constexpr std::string_view kEscapedPunctuation = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

constexpr std::array<bool, 256> MakeEscapeTable() {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) table[code] = code < 32 || code > 126;
    for (char c : kEscapedPunctuation) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kEscaped = MakeEscapeTable();

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Escape(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(bytes.size() * 3, '\0');
    char* write = out.data();
    for (char c : bytes) {
        // Where char is signed, bytes above 127 would be negative table indexes without this cast.
        const auto code = static_cast<unsigned char>(c);
        if (code == ' ') {
            *write++ = '+';
        } else if (kEscaped[code]) {
            *write++ = '%';
            *write++ = kHex[code >> 4];
            *write++ = kHex[code & 15];
        } else {
            *write++ = c;
        }
    }
    out.resize(static_cast<size_t>(write - out.data()));
    return out;
}

CodecResult<std::string> Unescape(std::string_view text) {
    std::string out(text.size(), '\0');
    char* write = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            *write++ = ' ';
        } else if (c == '%') {
            // A missing digit counts as -1, the same as an invalid one, so "%4" at the end fails
            // without reading past the text.
            const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return CodecError{
                    fmt::format("escaped text has a '%' without two hexadecimal digits at position {}", i)};
            }
            *write++ = static_cast<char>(high << 4 | low);
            // Skips both digits; the loop's own increment passes the '%'.
            i += 2;
        } else {
            *write++ = c;
        }
    }
    out.resize(static_cast<size_t>(write - out.data()));
    return out;
}

}  // namespace engine::UrlEscape
