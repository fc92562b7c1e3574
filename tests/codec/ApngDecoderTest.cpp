// The animated PNG decoder against frames a reference decoder wrote, and against hostile files.
#include "platform/codec/ApngDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/ApngFixtures.h"
#include "platform/codec/PngFrameEncoder.h"
#include "platform/render/PngCodec.h"

namespace {

using engine::ApngDecoder;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, so a missing fixture shows up as a
    // decoding failure in the caller.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Top-row-first RGBA, the decoder's layout, from the bottom-row-first image the PNG reader gives.
Bytes TopDownRgba(const engine::PngCodec::Image& image) {
    Bytes out;
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            const auto& p = image.pixels[static_cast<size_t>(y * image.width + x)];
            out.insert(out.end(), {p.r, p.g, p.b, p.a});
        }
    return out;
}

// PNG stores numbers high byte first, hence the shifts from 24 down to 0.
void PutU32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data but not the length. It is
// computed here from whatever it is given, so chunks with deliberately bad content still carry a
// matching checksum.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutU32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The 13 header bytes. Colour type 6 is RGBA, and the two zeros are the compression and filter
// methods, for which PNG defines only 0.
Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 6, uint8_t interlace = 0) {
    Bytes d;
    PutU32(d, w);
    PutU32(d, h);
    d.insert(d.end(), {depth, colour, 0, 0, interlace});
    return d;
}

// The 26 bytes of a frame control chunk: five 32-bit fields, the delay as a 16-bit fraction of a
// second, then the two operations. Zero for both leaves the canvas as it is afterwards and
// overwrites the region instead of blending.
Bytes Fctl(uint32_t seq, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t num, uint16_t den,
           uint8_t dispose = 0, uint8_t blend = 0) {
    Bytes d;
    for (uint32_t v : {seq, w, h, x, y}) PutU32(d, v);
    d.insert(d.end(), {static_cast<uint8_t>(num >> 8), static_cast<uint8_t>(num),
                       static_cast<uint8_t>(den >> 8), static_cast<uint8_t>(den), dispose, blend});
    return d;
}

// The zlib stream of `h` rows of `rowBytes` pixel bytes, each row filter 0 and filled with `value`.
Bytes Rows(uint32_t rowBytes, uint32_t h, uint8_t value) {
    Bytes raw;
    for (uint32_t r = 0; r < h; ++r) {
        raw.push_back(0);
        raw.insert(raw.end(), rowBytes, value);
    }
    // compressBound gives the worst case; compress2 replaces it with the size really used, to
    // which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    return packed;
}

// An fdAT chunk is an IDAT stream behind a sequence number, drawn from the same count as the fcTL
// chunks.
Bytes Fdat(uint32_t seq, const Bytes& stream) {
    Bytes d;
    PutU32(d, seq);
    d.insert(d.end(), stream.begin(), stream.end());
    return d;
}

// A 4 x 4 RGBA animation: an opaque grey first frame, then a 2 x 2 frame at (1, 1).
struct Animation {
    Bytes ihdr = Ihdr(4, 4);
    // Sequence number 1, 2 x 2 pixels at (1, 1), with a delay of 1/0, the zero denominator one
    // test relies on.
    Bytes second = Fctl(1, 2, 2, 1, 1, 1, 0);
    // 8 bytes are two RGBA pixels, matching the width given in `second`; changing one means
    // changing the other.
    Bytes secondRows = Rows(8, 2, 200);
    bool iend = true;

    // The first fcTL comes before IDAT, which makes the still image frame one of the animation.
    // Sequence numbers run 0, 1, 2 over fcTL, fcTL and fdAT.
    Bytes Build() const {
        Bytes file = {137, 80, 78, 71, 13, 10, 26, 10};
        PutChunk(file, "IHDR", ihdr);
        // Two frames, and a play count of 0, which means loop forever.
        PutChunk(file, "acTL", {0, 0, 0, 2, 0, 0, 0, 0});
        PutChunk(file, "fcTL", Fctl(0, 4, 4, 0, 0, 1, 10));
        PutChunk(file, "IDAT", Rows(16, 4, 128));
        PutChunk(file, "fcTL", second);
        PutChunk(file, "fdAT", Fdat(2, secondRows));
        if (iend) PutChunk(file, "IEND", {});
        return file;
    }
};

TEST(ApngDecoder, ReproducesTheReferenceFramesPixelForPixel) {
    for (const ApngFixture& c : ApngFixtures) {
        SCOPED_TRACE(c.folder);
        const std::string dir = c.Dir();
        const Bytes file = ReadFile(dir + "anim.png");
        auto decoder = ApngDecoder::Open(file);
        ASSERT_TRUE(decoder) << decoder.error();
        ASSERT_EQ(decoder->frameCount(), c.frames);
        // Frames must be taken in order, since each one is drawn over the canvas the earlier ones
        // left.
        for (size_t k = 0; k < c.frames; ++k) {
            SCOPED_TRACE(k + 1);
            EXPECT_FLOAT_EQ(decoder->frameControl(k).delaySeconds, c.delay);
            auto canvas = decoder->DecodeNext();
            ASSERT_TRUE(canvas) << canvas.error();
            engine::PngCodec::Image reference;
            ASSERT_TRUE(engine::PngCodec::Decode(ReadFile(dir + "frame" + std::to_string(k + 1) + ".png"),
                                                 reference));
            const Bytes expected = TopDownRgba(reference);
            // Comparing inside ASSERT_TRUE keeps a mismatch from printing both whole pixel
            // buffers.
            ASSERT_TRUE(Bytes(canvas->begin(), canvas->end()) == expected)
                << "frame differs from the reference";

            // The frame file the game writes reads back as the same pixels.
            engine::PngCodec::Image written;
            ASSERT_TRUE(engine::PngCodec::Decode(
                engine::PngFrameEncoder::Encode(decoder->width(), decoder->height(), *canvas), written));
            EXPECT_TRUE(TopDownRgba(written) == expected);
        }
    }
}

TEST(ApngDecoder, LeavesStoredChecksumsUncheckedAndReadsAZeroDenominatorAsHundredths) {
    Bytes file = Animation{}.Build();
    // Skips the signature (8), the chunk's length and type (8) and its data (13) to reach the
    // first CRC byte.
    file[8 + 8 + 13] ^= 0xff;  // the IHDR CRC
    auto decoder = ApngDecoder::Open(file);
    ASSERT_TRUE(decoder) << decoder.error();
    // A denominator of 0 is read as 100, so 1/0 becomes 0.01 s.
    EXPECT_FLOAT_EQ(decoder->frameControl(1).delaySeconds, 0.01f);
    ASSERT_TRUE(decoder->DecodeNext());
    auto second = decoder->DecodeNext();
    ASSERT_TRUE(second) << second.error();
    // Row 1, column 1 of a canvas 4 pixels wide, at 4 bytes per pixel: byte 20, the red value.
    EXPECT_EQ((*second)[(1 * 4 + 1) * 4], 200);  // inside the second frame's region
    EXPECT_EQ((*second)[0], 128);                // outside it, the first frame stays
}

TEST(ApngDecoder, RefusesHostileFilesWithAReason) {
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // Alters one part of a valid animation before it is built, so that each case has a single
    // fault and correct checksums around it.
    auto with = [](auto change) {
        Animation a;
        change(a);
        return a.Build();
    };
    Bytes truncated = Animation{}.Build();
    // IEND takes 12 bytes, so cutting 20 also removes the last 8 of the fdAT chunk.
    truncated.resize(truncated.size() - 20);
    Bytes lengthPastEnd = Animation{}.Build();
    // Signature 8, IHDR chunk 25 and acTL chunk 20 lead to the top byte of the fcTL length, which
    // turns 26 into more than a billion.
    lengthPastEnd[8 + 25 + 20] = 0x40;  // the first fcTL claims far more than the file holds
    Bytes still = {137, 80, 78, 71, 13, 10, 26, 10};
    PutChunk(still, "IHDR", Ihdr(4, 4));
    PutChunk(still, "IDAT", Rows(16, 4, 1));
    PutChunk(still, "IEND", {});

    // The frame at x = 3 with width 2 would end at 5 on a canvas 4 wide. At x = 0xffffffff the
    // same sum wraps round to 1 in 32 bits and would seem to fit, so the check has to hold without
    // that overflow.
    const std::vector<Case> cases = {
        {"truncated chunk", truncated, ""},
        {"length past the end", lengthPastEnd, ""},
        {"missing IEND", with([](Animation& a) { a.iend = false; }), "IEND"},
        {"zero side", with([](Animation& a) { a.ihdr = Ihdr(0, 4); }), "outside 1..4096"},
        {"huge side", with([](Animation& a) { a.ihdr = Ihdr(4, 100000); }), "outside 1..4096"},
        {"16-bit samples", with([](Animation& a) { a.ihdr = Ihdr(4, 4, 16); }), "8-bit"},
        {"interlaced", with([](Animation& a) { a.ihdr = Ihdr(4, 4, 8, 6, 1); }), "interlaced"},
        {"frame outside the canvas", with([](Animation& a) { a.second = Fctl(1, 2, 2, 3, 1, 1, 10); }),
         "outside the 4 x 4"},
        {"offset wrapping around", with([](Animation& a) { a.second = Fctl(1, 2, 2, 0xffffffff, 1, 1, 10); }),
         "outside"},
        {"a still image", still, "fcTL information missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = ApngDecoder::Open(c.file);
        ASSERT_FALSE(decoder);
        EXPECT_NE(decoder.error().find(c.reason), std::string::npos) << decoder.error();
    }
}

TEST(ApngDecoder, StopsAFrameWhoseDataInflatesBeyondItsRows) {
    Animation bomb;
    // With filter bytes the stream inflates to 900,000 bytes, where the frame needs 2 rows of 9,
    // or 18.
    bomb.secondRows = Rows(8, 100000, 0);  // 800 kB of zeros for a 2 x 2 frame
    auto decoder = ApngDecoder::Open(bomb.Build());
    // Opening succeeds because the pixel data is inflated only when its frame is decoded; the
    // first frame still comes out.
    ASSERT_TRUE(decoder) << decoder.error();
    ASSERT_TRUE(decoder->DecodeNext());
    auto second = decoder->DecodeNext();
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("frame 2"), std::string::npos) << second.error();

    Animation corrupt;
    // Damages the compressed stream before Build computes the chunk's CRC, so only inflating can
    // reveal it.
    corrupt.secondRows[5] ^= 0x55;
    auto broken = ApngDecoder::Open(corrupt.Build());
    ASSERT_TRUE(broken);
    ASSERT_TRUE(broken->DecodeNext());
    EXPECT_FALSE(broken->DecodeNext());
}

}  // namespace
