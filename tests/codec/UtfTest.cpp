/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, and that malformed input
 * yields U+FFFD in place of the bad part while the valid text around it is kept.
 */
#include "platform/codec/Utf.h"

#include <gtest/gtest.h>

namespace {

using engine::Utf::Utf16ToUtf8;
using engine::Utf::Utf8ToUtf16;

TEST(Utf, ConvertsBothWays) {
    const std::pair<std::string_view, std::u16string_view> cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xc3\xa9\xc3\xbf", u"\u00e9\u00ff"},
        {"\xe2\x82\xac", u"\u20ac"},
        {"\xf0\x9f\x8f\x8d", u"\U0001F3CD"},
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
        EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    }
}

TEST(Utf, ReplacesWhatDoesNotConvert) {
    // A byte that can never continue a valid sequence is replaced on its own, so ED A0 80 gives
    // three marks. E2 82 is a valid beginning cut short by the x, so the two bytes share one.
    const std::pair<std::string_view, std::u16string_view> invalidUtf8[] = {
        {"\x80", u"\uFFFD"},                                // lone continuation byte
        {"a\xc3", u"a\uFFFD"},                              // truncated at the end
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong lead byte
        {"\xe0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xe2\x82x", u"\uFFFDx"},                          // one replacement for the maximal subpart
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& [utf8, utf16] : invalidUtf8) EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\xef\xbf\xbd");
    // The literals are split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"
                          u"b"),
              "\xef\xbf\xbd"
              "b");
}

}  // namespace
