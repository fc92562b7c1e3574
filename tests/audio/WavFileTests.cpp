/*
 * Builds WAV files in memory, byte by byte, and checks what the decoder makes of them. Wav
 * describes one file, valid by default, and its Encode turns the description into bytes with the
 * little-endian Put helpers; the overrides let a header contradict its content. The tests then
 * compare decoded samples, channel counts and error texts, so no sample files on disk are needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits, low byte first, and drops the rest, which lets PutU32 pass its upper
// half after a shift.
void PutU16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutU32(Bytes& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}
// The declared size is separate from the body so that a test can make it lie. An odd body gets a
// pad byte that the size does not count: the 3-byte LIST chunk declares 3 and stores 4.
void PutChunk(Bytes& out, const char* id, const Bytes& body, uint32_t declaredSize) {
    out.insert(out.end(), id, id + 4);
    PutU32(out, declaredSize);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

struct Wav {
    uint16_t encoding = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    bool extensible = false;
    Bytes data;
    // -1 means work the value out; 0 counts as a real override.
    int blockAlignOverride = -1;
    bool fmtFirst = true;
    long dataSizeOverride = -1;

    Bytes Encode() const {
        Bytes fmt;
        PutU16(fmt, extensible ? 0xFFFE : encoding);
        PutU16(fmt, channels);
        PutU32(fmt, rate);
        // Whole bytes per frame: 2 channels of 16 bits give 4. The division rounds down, so 12-bit
        // mono would give 1, and that case overrides it with 2.
        const uint16_t align = blockAlignOverride >= 0 ? static_cast<uint16_t>(blockAlignOverride)
                                                       : static_cast<uint16_t>(channels * bits / 8);
        PutU32(fmt, rate * align);
        PutU16(fmt, align);
        PutU16(fmt, bits);
        if (extensible) {
            // The 22 bytes that follow are valid bits (2), channel mask (4) and the GUID (2 + 14),
            // making the chunk 40 bytes long.
            PutU16(fmt, 22);
            PutU16(fmt, bits);
            PutU32(fmt, 0);
            PutU16(fmt, encoding);  // the sub-format GUID begins with the plain tag
            fmt.insert(fmt.end(), 14, 0);
        }
        Bytes body{'W', 'A', 'V', 'E'};
        PutChunk(body, "LIST", Bytes{'i', 'n', 'f'}, 3);  // an odd-sized chunk to skip
        const auto dataSize =
            static_cast<uint32_t>(dataSizeOverride >= 0 ? dataSizeOverride : long(data.size()));
        if (fmtFirst) PutChunk(body, "fmt ", fmt, static_cast<uint32_t>(fmt.size()));
        PutChunk(body, "data", data, dataSize);
        if (!fmtFirst) PutChunk(body, "fmt ", fmt, static_cast<uint32_t>(fmt.size()));
        Bytes file{'R', 'I', 'F', 'F'};
        // Counts everything after this field, from WAVE on, and stays true even when the data
        // chunk's own size is overridden.
        PutU32(file, static_cast<uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

Bytes FloatBytes(std::initializer_list<float> values) {
    Bytes out;
    for (float v : values) {
        uint32_t bits;
        // Copies the bit pattern unchanged; PutU32 then fixes the byte order whatever the host
        // uses.
        std::memcpy(&bits, &v, 4);
        PutU32(out, bits);
    }
    return out;
}

Bytes DoubleBytes(std::initializer_list<double> values) {
    Bytes out;
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        // Low half first, as a little-endian 64-bit value is stored.
        PutU32(out, static_cast<uint32_t>(bits));
        PutU32(out, static_cast<uint32_t>(bits >> 32));
    }
    return out;
}

TEST(WavFile, DecodesEverySupportedSampleFormatToFloats) {
    struct Case {
        const char* what;
        Wav wav;
        std::vector<float> expected;
    };
    // 8-bit samples are unsigned around 128, so 0xFF becomes (255 - 128) / 128. The wider integers
    // are signed: bytes 00 40 are 0x4000, or 16384 / 32768 = 0.5, and 00 00 C0 are 0xC00000, which
    // is -0.5.
    const Case cases[] = {
        {"8-bit", {.bits = 8, .data = {0x80, 0xFF, 0x00}}, {0, 127 / 128.0f, -1}},
        {"16-bit", {.bits = 16, .data = {0x00, 0x40, 0x00, 0x80, 0xFF, 0x7F}}, {0.5f, -1, 32767 / 32768.0f}},
        {"24-bit", {.bits = 24, .data = {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}}, {-0.5f, 0.5f}},
        {"32-bit", {.bits = 32, .data = {0, 0, 0, 0x20, 0, 0, 0, 0x80}}, {0.25f, -1}},
        {"float", {.encoding = 3, .bits = 32, .data = FloatBytes({0.125f, -0.75f})}, {0.125f, -0.75f}},
        {"double", {.encoding = 3, .bits = 64, .data = DoubleBytes({0.5, -0.25})}, {0.5f, -0.25f}},
        {"extensible", {.bits = 16, .extensible = true, .data = {0x00, 0xC0}}, {-0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = engine::WavFile::Decode(c.wav.Encode(), "clip");
        ASSERT_TRUE(clip) << clip.error();
        EXPECT_EQ((*clip)->frequency(), 22050);
        ASSERT_EQ((*clip)->samples(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR((*clip)->data()[i], c.expected[i], 1e-6f);
    }
}

TEST(WavFile, KeepsStereoAndMixesWiderFilesDownToMono) {
    auto stereo = engine::WavFile::Decode(Wav{.channels = 2, .data = {0x00, 0x40, 0x00, 0xC0}}.Encode(), "s");
    ASSERT_TRUE(stereo);
    EXPECT_EQ((*stereo)->channels(), 2);
    // Counts frames, not single values: four bytes hold one left and one right sample.
    EXPECT_EQ((*stereo)->samples(), 1);
    EXPECT_FLOAT_EQ((*stereo)->data()[1], -0.5f);

    auto quad = engine::WavFile::Decode(
        Wav{.channels = 4, .data = {0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00}}.Encode(), "q");
    ASSERT_TRUE(quad);
    EXPECT_EQ((*quad)->channels(), 1);
    // The mean of the four channels: (0.5 + 0.5 + 0 + 0) / 4.
    EXPECT_FLOAT_EQ((*quad)->data()[0], 0.25f);
}

TEST(WavFile, ADataChunkLongerThanTheFileKeepsTheWholeFramesThere) {
    // Stereo 16-bit frames are 4 bytes: one whole frame and half of another.
    const Wav cut{.channels = 2, .data = {0x00, 0x40, 0x00, 0x40, 0x11, 0x22}, .dataSizeOverride = 1000};
    auto clip = engine::WavFile::Decode(cut.Encode(), "t");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ((*clip)->samples(), 1);
}

TEST(WavFile, ReportsWhatIsWrongWithABadFile) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Bytes truncatedFormat = Wav{}.Encode();
    // RIFF header 12 bytes, padded LIST chunk 12, format chunk header 8, which makes 32; the
    // remaining 8 are half the format.
    truncatedFormat.resize(40);  // the format chunk's header, then 8 of its 16 bytes
    const Case cases[] = {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {"empty", Bytes{}, "not a WAV file"},
        {"cut in the format", truncatedFormat, "shorter than 16 bytes"},
        {"data first", Wav{.data = {0, 0}, .fmtFirst = false}.Encode(), "before its format"},
        {"ADPCM", Wav{.encoding = 2, .bits = 4, .blockAlignOverride = 1}.Encode(), "encoding 2"},
        {"12-bit", Wav{.bits = 12, .blockAlignOverride = 2}.Encode(), "12 bits"},
        {"bad block size", Wav{.channels = 2, .blockAlignOverride = 2}.Encode(), "block size"},
        {"no channels", Wav{.channels = 0, .blockAlignOverride = 0}.Encode(), "no channels"},
        {"zero rate", Wav{.rate = 0}.Encode(), "sample rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = engine::WavFile::Decode(c.bytes, "bad");
        ASSERT_FALSE(clip);
        EXPECT_NE(clip.error().find(c.message), std::string::npos) << clip.error();
    }
    // A file that cannot be opened must come back as an error naming the path, not as an empty
    // clip.
    auto missing = engine::WavFile::Load("/nonexistent/engine.wav");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/engine.wav"), std::string::npos);
}

}  // namespace
