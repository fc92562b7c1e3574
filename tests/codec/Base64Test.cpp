/*
 * Checks Base64 in both directions against known pairs, by round trips and through the error texts
 * for malformed input. Decoding returns a result that holds either the bytes or a reason, so the
 * tests look at ok() before they read the value.
 */
#include "platform/codec/Base64.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, EncodesTheStandardVectors) {
    // Lengths of 1 to 6 bytes cover both kinds of padding and none; the last pair needs the slash
    // from the end of the alphabet.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(engine::Base64::Encode(Bytes(plain)), encoded);
        const auto decoded = engine::Base64::Decode(encoded);
        ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.error();
        EXPECT_EQ(*decoded, Bytes(plain));
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryAlignment) {
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);
    // Seven lengths in a row take in all three remainders modulo 3; only 256 includes the byte
    // 255.
    for (size_t length = 250; length <= 256; ++length) {
        const std::vector<uint8_t> bytes(all.begin(), all.begin() + length);
        const auto decoded = engine::Base64::Decode(engine::Base64::Encode(bytes));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64, RejectsMalformedTextWithAReason) {
    // Length is judged before content: with a newline, 9 characters fail as not a multiple of 4,
    // while 8 get as far as the newline at position 3.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Zg=", "multiple of 4"},
        {"Zm9vY", "multiple of 4"},
        {"Zm9v!A==", "invalid character (code 33) at position 4"},
        {"Zm9v\nYmFy", "multiple of 4"},
        {"Zm9\nYmFy", "invalid character (code 10) at position 3"},
        {"Zm=v", "padding"},
        {"Z===", "padding"},
        {"====", "padding"},
        {"Zg==Zg==", "padding"},
        {"Zm9v\xc3\xa9Zg", "invalid character (code 195)"},
    };
    for (const auto& [text, reason] : cases) {
        const auto decoded = engine::Base64::Decode(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_NE(decoded.error().find(reason), std::string::npos) << text << " -> " << decoded.error();
    }
}

TEST(Base64, DecodeIntoReusesTheBuffer) {
    std::vector<uint8_t> out(100, 7);
    const auto size = engine::Base64::DecodeInto("Zm9vYmFy", out);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(*size, 6u);
    // The comparison covers the size too, so the buffer must have shrunk from 100 bytes to 6.
    EXPECT_EQ(out, Bytes("foobar"));
    EXPECT_FALSE(engine::Base64::DecodeInto("Zm9", out).ok());
}

}  // namespace
