// The chunk walk that outside PNG files pass before any decoder allocates for them.
#include "platform/codec/PngChunks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using engine::PngChunks;

// PNG stores its integers with the high byte first: 0x7FFFFFF0 becomes 7F FF FF F0.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk whose length field says `claimed` while `data` is what follows it.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data,
              uint32_t claimed) {
    PutBigEndian(out, claimed);
    // Type and data are gathered in one buffer because the CRC covers both but not the length. A
    // false `claimed` therefore still comes with a CRC that matches the bytes present.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutChunk(out, type, data, static_cast<uint32_t>(data.size()));
}

// The signature and an IHDR chunk for a 1 by 1 image, 8 + 25 = 33 bytes, which every well-formed
// start needs.
std::vector<uint8_t> Start() {
    std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
    PutChunk(file, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    return file;
}

TEST(PngChunks, WalksToIendAndRefusesLengthsTheFileDoesNotHold) {
    std::vector<uint8_t> good = Start();
    PutChunk(good, "IDAT", std::vector<uint8_t>(PngChunks::MaxChunkBytes + 1, 0));  // image data: any size
    PutChunk(good, "IEND", {});
    const auto walked = PngChunks::Check(good);
    ASSERT_TRUE(walked) << walked.error();
    // The count includes IHDR and IEND.
    EXPECT_EQ(*walked, 3u);

    // 70 bytes whose text chunk claims 2 GB: libpng would allocate it before finding the file short.
    std::vector<uint8_t> claimsTooMuch = Start();
    PutChunk(claimsTooMuch, "iTXt", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 0x7FFFFFF0);
    // The chunk ends at byte 53 (33 + 8 + 8 + 4); zeros fill the file up to 70.
    claimsTooMuch.resize(70, 0);
    std::vector<uint8_t> beyondFormat = Start();
    // One more than the largest length PNG allows, 2^31 - 1.
    PutChunk(beyondFormat, "tEXt", {}, 0x80000000);
    std::vector<uint8_t> largeText = Start();
    // All the claimed bytes are present, so only the cap for chunks other than image data can
    // refuse this one.
    PutChunk(largeText, "zTXt", std::vector<uint8_t>(PngChunks::MaxChunkBytes + 1, 'x'));
    PutChunk(largeText, "IEND", {});
    std::vector<uint8_t> noEnd = Start();
    PutChunk(noEnd, "IDAT", {1, 2, 3});
    std::vector<uint8_t> lostCrc = Start();
    PutChunk(lostCrc, "IEND", {});
    // Three of the four CRC bytes remain. Zero bytes of data would fit, but the chunk as a whole
    // does not.
    lostCrc.pop_back();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Chunk numbers in the messages start at 1 with IHDR, so the first chunk after it is chunk 2.
    const Case cases[] = {
        {"no signature", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "no PNG signature"},
        {"a chunk claims more than the file", claimsTooMuch, "chunk 2 (iTXt) claims 2147483632 bytes"},
        {"a length beyond the format", beyondFormat, "beyond the format's limit"},
        {"a text chunk above the cap", largeText, "(zTXt) holds 8388609 bytes; at most 8388608"},
        {"no IEND", noEnd, "without its IEND chunk"},
        {"IEND without its CRC", lostCrc, "(IEND) claims 0 bytes, but the file has 0 left"},
    };
    for (const Case& c : cases) {
        const auto result = PngChunks::Check(c.bytes);
        // Stops on an accepted file, because there would be no error to read below.
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << c.name << ": " << result.error();
    }
}

}  // namespace
