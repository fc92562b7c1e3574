/*
 * Holds URL escaping to an exact byte set and to lower-case hex digits, and checks that unescaping
 * reverses it for all 256 byte values, takes digits of either case and reports a malformed percent
 * sequence as an error.
 */
#include "platform/codec/UrlEscape.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using engine::UrlEscape::Escape;
using engine::UrlEscape::Unescape;

TEST(UrlEscape, EscapesExactlyTheStoredTextByteSet) {
    const std::string_view punctuation = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const std::string escaped = Escape(byte);
        // The space comes first: 32 is inside the printable range and not in the punctuation list,
        // so it would otherwise be expected unchanged.
        if (code == ' ') {
            EXPECT_EQ(escaped, "+");
        } else if (code < 32 || code > 126 ||
                   punctuation.find(static_cast<char>(code)) != std::string::npos) {
            EXPECT_EQ(escaped, fmt::format("%{:02x}", code)) << "code " << code;
        } else {
            // Letters, digits and ( ) * - . _ ~ are left.
            EXPECT_EQ(escaped, byte) << "code " << code;
        }
    }
}

TEST(UrlEscape, WritesLowerCaseAndReadsEitherCase) {
    EXPECT_EQ(Escape("a b/\xc3\xa9~*()-_."), "a+b%2f%c3%a9~*()-_.");
    for (std::string_view text : {"a+b%2f%c3%a9", "a+b%2F%C3%A9", "a+b%2f%C3%a9"}) {
        const auto unescaped = Unescape(text);
        ASSERT_TRUE(unescaped.ok()) << text;
        EXPECT_EQ(*unescaped, "a b/\xc3\xa9");
    }
}

TEST(UrlEscape, RoundTripsEveryByte) {
    std::string all;
    // Appending byte by byte keeps the zero byte, which would end a C string literal.
    for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
    const auto back = Unescape(Escape(all));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, all);
}

TEST(UrlEscape, RejectsAPercentWithoutTwoHexDigits) {
    for (std::string_view text : {"%", "ab%4", "%g0", "%0g", "100%"}) {
        const auto unescaped = Unescape(text);
        EXPECT_FALSE(unescaped.ok()) << text;
        EXPECT_NE(unescaped.error().find("hexadecimal"), std::string::npos);
    }
}

}  // namespace
