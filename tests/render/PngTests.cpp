// PNG decoding of every colour type and depth, interlaced or not; encoding; hostile input.
#include <gtest/gtest.h>

#include "TestPng.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

namespace render_test {
namespace {

using engine::Color32;
using engine::PngCodec;

// One pixel format to test: samples gives the raw channel values stored for pixel (x, y) at the
// file's own bit depth, and expected gives the 8-bit RGBA they must decode to. Both count y from
// the top row.
struct Case {
    const char* name;
    int colorType, bitDepth;
    std::function<std::vector<uint16_t>(int x, int y)> samples;
    std::function<Color32(int x, int y)> expected;
};

// The images of Cases are 5 x 3, so the largest value is 4 * 40 + 2 * 7 = 174 and the cast never
// wraps. No two pixels get the same value, so swapped or shifted pixels show.
uint8_t Ramp(int x, int y) {
    return uint8_t(x * 40 + y * 7);
}

std::vector<Case> Cases() {
    return {
        {"grey 1-bit", 0, 1, [](int x, int y) { return std::vector<uint16_t>{uint16_t((x + y) % 2)}; },
         [](int x, int y) {
             const uint8_t v = (x + y) % 2 ? 255 : 0;
             return Color32{v, v, v, 255};
         }},
        {"grey 2-bit", 0, 2, [](int x, int y) { return std::vector<uint16_t>{uint16_t((x + y) % 4)}; },
         [](int x, int y) {
             // Two bits hold 0 to 3, and 3 * 85 = 255, so the largest sample becomes full white
             // and a sample of 2 gives 170.
             const uint8_t v = uint8_t((x + y) % 4 * 85);
             return Color32{v, v, v, 255};
         }},
        {"grey 4-bit", 0, 4, [](int x, int y) { return std::vector<uint16_t>{uint16_t((x * 3 + y) % 16)}; },
         [](int x, int y) {
             // Four bits hold 0 to 15, and 15 * 17 = 255. At (4, 2) the sample is 14, which must
             // decode to 238.
             const uint8_t v = uint8_t((x * 3 + y) % 16 * 17);
             return Color32{v, v, v, 255};
         }},
        {"grey 8-bit", 0, 8, [](int x, int y) { return std::vector<uint16_t>{Ramp(x, y)}; },
         [](int x, int y) {
             return Color32{Ramp(x, y), Ramp(x, y), Ramp(x, y), 255};
         }},
        {"grey 16-bit", 0, 16, [](int x, int y) { return std::vector<uint16_t>{uint16_t(Ramp(x, y) * 257)}; },
         [](int x, int y) {
             // Multiplying by 257 stores the same byte twice: 174 becomes 44718, or 0xAEAE.
             // Keeping the high byte and dividing by 257 both give 174 back, so the case does not
             // depend on how 16 bits are narrowed to 8.
             return Color32{Ramp(x, y), Ramp(x, y), Ramp(x, y), 255};
         }},
        {"grey+alpha 8-bit", 4, 8,
         [](int x, int y) {
             return std::vector<uint16_t>{Ramp(x, y), uint16_t(255 - y * 60)};
         },
         [](int x, int y) {
             return Color32{Ramp(x, y), Ramp(x, y), Ramp(x, y), uint8_t(255 - y * 60)};
         }},
        {"grey+alpha 16-bit", 4, 16,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(Ramp(x, y) * 257), uint16_t((255 - y * 60) * 257)};
         },
         [](int x, int y) {
             return Color32{Ramp(x, y), Ramp(x, y), Ramp(x, y), uint8_t(255 - y * 60)};
         }},
        {"RGB 8-bit", 2, 8,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(x * 50), uint16_t(y * 80), 77};
         },
         [](int x, int y) {
             return Color32{uint8_t(x * 50), uint8_t(y * 80), 77, 255};
         }},
        {"RGB 16-bit", 2, 16,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(x * 50 * 257), uint16_t(y * 80 * 257), 77 * 257};
         },
         [](int x, int y) {
             return Color32{uint8_t(x * 50), uint8_t(y * 80), 77, 255};
         }},
        {"RGBA 8-bit", 6, 8,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(x * 50), uint16_t(y * 80), 200, uint16_t(x * 60)};
         },
         [](int x, int y) {
             // Column 0 has alpha 0 and must still keep its colour, so decoding may not clear or
             // premultiply see-through pixels.
             return Color32{uint8_t(x * 50), uint8_t(y * 80), 200, uint8_t(x * 60)};
         }},
        {"RGBA 16-bit", 6, 16,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(x * 50 * 257), uint16_t(y * 80 * 257), 200 * 257,
                                          uint16_t(x * 60 * 257)};
         },
         [](int x, int y) {
             return Color32{uint8_t(x * 50), uint8_t(y * 80), 200, uint8_t(x * 60)};
         }},
    };
}

// Indexed images: entries 0 and 1 see-through in part, 2 and 3 opaque (tRNS shorter than PLTE).
const std::vector<std::array<uint8_t, 3>> Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
const std::vector<uint8_t> PaletteAlpha = {0, 128};
// Index 1 gives (0, 255, 0, 128) and index 2 gives (0, 0, 255, 255). The 2 in the test must match
// the length of PaletteAlpha, and index must stay below 4.
Color32 PaletteColor(int index) {
    const auto& rgb = Palette[size_t(index)];
    return {rgb[0], rgb[1], rgb[2], index < 2 ? PaletteAlpha[size_t(index)] : uint8_t(255)};
}

// Builds the PNG, decodes it and compares it pixel by pixel. A failed ASSERT leaves just this
// function, so the calling loop goes on with its next format, and name tells the failures apart.
void ExpectDecodes(const TestPngLayout& layout, const std::function<Color32(int, int)>& expected,
                   const std::string& name) {
    PngCodec::Image image;
    std::string error;
    ASSERT_TRUE(PngCodec::Decode(MakeTestPng(layout), image, &error)) << name << ": " << error;
    // The size is checked before any pixel is read, because the index below is worked out from the
    // layout's width and height.
    ASSERT_EQ(image.width, layout.width) << name;
    ASSERT_EQ(image.height, layout.height) << name;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            // The decoded rows are bottom first; the file's are top first.
            const Color32 got = image.pixels[size_t(layout.height - 1 - y) * layout.width + x];
            const Color32 want = expected(x, y);
            ASSERT_EQ(got, want) << name << " at (" << x << ", " << y << "): got " << int(got.r) << " "
                                 << int(got.g) << " " << int(got.b) << " " << int(got.a);
        }
    }
}

TEST(PngCodecTest, EveryColourTypeAndDepthDecodesToRgbaInterlacedOrNot) {
    for (const Case& c : Cases()) {
        for (bool interlaced : {false, true}) {
            TestPngLayout layout;
            // At 5 x 3 the second Adam7 pass holds the single pixel (4, 0), and the third, which
            // starts at row 4, holds none.
            layout.width = 5;  // odd sizes leave some interlace passes short or empty
            layout.height = 3;
            layout.colorType = c.colorType;
            layout.bitDepth = c.bitDepth;
            layout.interlaced = interlaced;
            layout.samples = c.samples;
            ExpectDecodes(layout, c.expected, std::string(c.name) + (interlaced ? " interlaced" : ""));
        }
    }
}

TEST(PngCodecTest, IndexedImagesTakeTheirTransparencyFromTheTrnsChunk) {
    for (int depth : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            TestPngLayout layout;
            // Nine pixels do not fill whole bytes at 1, 2 or 4 bits, so rows end in padding. Nine
            // by nine also gives each of the seven interlace passes at least one pixel.
            layout.width = 9;
            layout.height = 9;
            layout.colorType = 3;
            layout.bitDepth = depth;
            layout.interlaced = interlaced;
            layout.palette = Palette;
            layout.paletteAlpha = PaletteAlpha;
            // One bit can name entries 0 and 1 only; the deeper formats also reach the entries
            // past the end of PaletteAlpha.
            const int entries = depth == 1 ? 2 : 4;
            // Holds entries by reference, which works because ExpectDecodes is done with the
            // layout before this turn of the loop ends. Pixel (3, 1) gives (3 + 2) % 4 = 1, the
            // half-clear green.
            layout.samples = [&](int x, int y) {
                return std::vector<uint16_t>{uint16_t((x + 2 * y) % entries)};
            };
            ExpectDecodes(
                layout, [&](int x, int y) { return PaletteColor((x + 2 * y) % entries); },
                "indexed " + std::to_string(depth) + "-bit" + (interlaced ? " interlaced" : ""));
        }
    }
}

// Decoded pixels are compared with the input index by index, so this shows that Encode and Decode
// agree on the row order. Which way up a file really is gets settled by ExpectDecodes, whose files
// come from MakeTestPng.
TEST(PngCodecTest, EncodingRgbaAndRgbRoundTripsWithTheBottomRowFirst) {
    std::vector<Color32> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back({uint8_t(x * 60), uint8_t(y * 100), 9, uint8_t(255 - x * 50)});
    for (auto channels : {PngCodec::Channels::RGBA, PngCodec::Channels::RGB}) {
        const auto file = PngCodec::Encode(pixels, 4, 3, channels);
        PngCodec::Image image;
        ASSERT_TRUE(PngCodec::Decode(file, image));
        for (size_t i = 0; i < pixels.size(); ++i) {
            Color32 want = pixels[i];
            // An RGB file carries no alpha, so the varying alpha of the input is lost and decoding
            // fills in 255.
            if (channels == PngCodec::Channels::RGB) want.a = 255;
            EXPECT_EQ(image.pixels[i], want) << i;
        }
    }
    EXPECT_TRUE(PngCodec::Encode(pixels, 5, 3, PngCodec::Channels::RGB).empty());  // wrong pixel count
}

TEST(PngCodecTest, DamagedAndHostileFilesAreRefusedWithAReason) {
    TestPngLayout layout;
    layout.samples = [](int, int) { return std::vector<uint16_t>{1, 2, 3, 4}; };
    const auto good = MakeTestPng(layout);
    auto truncated = good;
    // The last 20 bytes are the 12-byte IEND chunk, the 4-byte checksum of IDAT and the last 4
    // bytes of its data, so the cut falls inside IDAT.
    truncated.resize(good.size() - 20);
    auto badData = good;
    // The chunk's checksum is left as it was, so it no longer matches the changed data.
    badData[good.size() - 20] ^= 0xFF;  // inside the compressed pixels
    // A header that claims a gigapixel image; nothing that large may be allocated.
    std::vector<uint8_t> ihdr;
    // 40000 x 40000 is 1.6 billion pixels, or 6.4 GB at four bytes each.
    PutBigEndian(ihdr, 40000);
    PutBigEndian(ihdr, 40000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    std::vector<uint8_t> hugeFile = {137, 80, 78, 71, 13, 10, 26, 10};
    PutChunk(hugeFile, "IHDR", ihdr);
    // 70 bytes whose text chunk claims 2 GB: refused for the file's size, never allocated.
    std::vector<uint8_t> claimsTooMuch(hugeFile);
    // The copy was taken before IEND is added, so it holds the 8-byte signature and the 25-byte
    // IHDR. Length and type bring it to 41 bytes and the resize pads it to 70. 0x7FFFFFF0 is
    // 2147483632, just under the largest length PNG allows, so the number itself is legal.
    PutBigEndian(claimsTooMuch, 0x7FFFFFF0);
    claimsTooMuch.insert(claimsTooMuch.end(), {'i', 'T', 'X', 't'});
    claimsTooMuch.resize(70, 'x');
    PutChunk(hugeFile, "IEND", {});

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason = "";
    };
    const Bad cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated", truncated},
        {"corrupt pixels", badData},
        {"huge", hugeFile},
        {"a chunk claims more than the file", claimsTooMuch, "(iTXt) claims 2147483632 bytes"}};
    for (const Bad& bad : cases) {
        PngCodec::Image image;
        std::string error;
        EXPECT_FALSE(PngCodec::Decode(bad.bytes, image, &error)) << bad.name;
        EXPECT_FALSE(error.empty()) << bad.name;
        // The last file also carries the 40000 x 40000 header, so its reason shows that the
        // chunk's length, not the image size, got it refused.
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << bad.name;
    }
}

TEST(TextureTest, LoadImageTakesTheFilesSizeAndAFailureLeavesTheTextureAsItWas) {
    engine::Texture2D texture(2, 2);
    texture.SetPixel(0, 0, {1, 2, 3, 4});
    // Read after SetPixel, so the comparison below sees just what the failed LoadImage does to the
    // version.
    const uint64_t version = texture.version();
    std::string error;
    EXPECT_FALSE(texture.LoadImage(std::vector<uint8_t>{1, 2, 3}, &error));
    EXPECT_EQ(texture.width(), 2);
    EXPECT_EQ(texture.GetPixel(0, 0), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(texture.version(), version);

    TestPngLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.samples = [](int x, int y) {
        return std::vector<uint16_t>{uint16_t(x * 100), uint16_t(y * 100), 0, 255};
    };
    ASSERT_TRUE(texture.LoadImage(MakeTestPng(layout), &error)) << error;
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_GT(texture.version(), version);
    // File row 0 has green 0 and row 1 has green 100, so a texture loaded upside down would show
    // 100 here.
    EXPECT_EQ(texture.GetPixel(2, 1), (Color32{200, 0, 0, 255}));  // the file's top row is y = 1
    // Encoding gives back the same file content.
    engine::Texture2D copy(1, 1);
    ASSERT_TRUE(copy.LoadImage(texture.EncodeToPNG()));
    EXPECT_EQ(copy.GetPixels32(), texture.GetPixels32());
}

TEST(TextureTest, PowerOfTwoSizesAndTheDesktopCompressKeepingPixels) {
    struct Size {
        int value;
        bool power;
    };
    // Zero needs its own row: the usual bit test, (n & (n - 1)) == 0, would accept it.
    for (const Size s : {Size{1, true},
                         {2, true},
                         {3, false},
                         {64, true},
                         {96, false},
                         {1024, true},
                         {0, false},
                         {-4, false}}) {
        EXPECT_EQ(engine::Texture2D::IsPowerOfTwo(s.value), s.power) << s.value;
    }
    engine::Texture2D square(128, 64), odd(100, 64);
    EXPECT_TRUE(square.hasPowerOfTwoSize());
    EXPECT_FALSE(odd.hasPowerOfTwoSize());
    square.SetPixel(5, 5, {10, 20, 30, 40});
    // Compress must set the flag and still leave the pixels exact, which lossy block compression
    // would not promise.
    square.Compress(true);
    EXPECT_TRUE(square.isCompressed());
    EXPECT_EQ(square.GetPixel(5, 5), (Color32{10, 20, 30, 40}));
}

TEST(TextureTest, RgbTexturesAreAlwaysOpaqueAndEncodeWithoutAlpha) {
    engine::Texture2D rgb(2, 1, engine::Texture2D::Format::RGB24);
    rgb.SetPixel(0, 0, {10, 20, 30, 0});
    EXPECT_EQ(rgb.GetPixel(0, 0).a, 255);
    const auto file = rgb.EncodeToPNG();
    ASSERT_GT(file.size(), 26u);
    // Offset 25 follows 8 bytes of signature, 4 of length, 4 of type, 4 of width, 4 of height and
    // 1 of bit depth. The size check above is an ASSERT so that a short file is never indexed
    // here.
    EXPECT_EQ(file[25], 2);  // IHDR colour type: RGB
}

}  // namespace
}  // namespace render_test
