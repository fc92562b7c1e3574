/*
 * Checks raw deflate compression by round trips, then the ways inflating can fail: output above
 * the caller's cap, input that stops early and input that is not deflate data. Sample supplies
 * repeatable bytes, so expected output can simply be generated again.
 */
#include "platform/codec/Deflate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Sample(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return bytes;
}

TEST(Deflate, RoundTripsRawDeflateData) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{300000}}) {
        const std::vector<uint8_t> plain = Sample(size);
        const std::vector<uint8_t> packed = engine::Deflate::Compress(plain);
        // Even empty input must yield a stream, and the look at packed[0] depends on it.
        ASSERT_FALSE(packed.empty());
        // Raw data: no zlib header (which would start with 0x78).
        EXPECT_NE(packed[0], 0x78);
        const auto unpacked = engine::Deflate::Inflate(packed, plain.size() + 1);
        ASSERT_TRUE(unpacked.ok()) << unpacked.error();
        EXPECT_EQ(*unpacked, plain);
    }
}

TEST(Deflate, IgnoresBytesAfterTheStream) {
    std::vector<uint8_t> packed = engine::Deflate::Compress(Sample(100));
    packed.insert(packed.end(), {1, 2, 3, 4});  // the Adler-32 trailer of a zlib stream, say
    // The cap equals the output size exactly, which must still be accepted.
    const auto unpacked = engine::Deflate::Inflate(packed, 100);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error();
    EXPECT_EQ(*unpacked, Sample(100));
}

TEST(Deflate, RefusesOutputAboveTheCap) {
    const std::vector<uint8_t> zeros(1 << 20, 0);
    // A megabyte of zeros packs very small, so only the cap on the output can stop it.
    const auto unpacked = engine::Deflate::Inflate(engine::Deflate::Compress(zeros, 9), 4096);
    ASSERT_FALSE(unpacked.ok());
    EXPECT_NE(unpacked.error().find("limit of 4096"), std::string::npos);
}

TEST(Deflate, ReportsTruncatedAndCorruptData) {
    const std::vector<uint8_t> packed = engine::Deflate::Compress(Sample(5000));
    const std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    const auto early = engine::Deflate::Inflate(truncated, 10000);
    ASSERT_FALSE(early.ok());
    EXPECT_NE(early.error().find("ends early"), std::string::npos);

    // The low three bits of 0xff announce a final block of the reserved type 3, which no valid
    // stream contains.
    const std::vector<uint8_t> corrupt = {0xff, 0xff, 0xff, 0xff};
    const auto bad = engine::Deflate::Inflate(corrupt, 10000);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("corrupt"), std::string::npos);
    EXPECT_FALSE(engine::Deflate::Inflate({}, 10).ok());
}

}  // namespace
