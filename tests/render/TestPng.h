// A small PNG writer for tests, independent of libpng: any colour type and bit depth, optional Adam7
// interlacing, optional palette transparency. Samples come from a function of the pixel.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render_test {

// What MakeTestPng writes; the defaults give a 4 x 4 RGBA image at 8 bits. samples has no default
// and must be set, and it must return at least as many values as ChannelsOf gives for the colour
// type, since PutPass indexes them unchecked.
struct TestPngLayout {
    int width = 4, height = 4;
    int colorType = 6;  // 0 grey, 2 RGB, 3 indexed, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::array<uint8_t, 3>> palette;  // colour type 3
    std::vector<uint8_t> paletteAlpha;            // tRNS for colour type 3
    // The channel samples of pixel (x, y), y = 0 the top row, each below 2^bitDepth.
    std::function<std::vector<uint16_t>(int x, int y)> samples;
};

inline int ChannelsOf(int colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        // Covers RGBA, type 6, and also any number that is not a PNG colour type.
        default:
            return 4;
    }
}

// Highest byte first, as PNG stores its integers: 40000 is 0x9C40 and becomes 0, 0, 156, 64.
inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, which is why those two are joined in body first. An empty chunk such as IEND
// takes 12 bytes. type must have at least four characters.
inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Scanlines (filter byte 0 each) for the pixels (x0 + i * dx, y0 + j * dy).
inline void PutPass(std::vector<uint8_t>& raw, const TestPngLayout& layout, int x0, int y0, int dx, int dy) {
    const int channels = ChannelsOf(layout.colorType);
    for (int y = y0; y < layout.height; y += dy) {
        // A pass without columns writes nothing, not even filter bytes, as Adam7 requires. A pass
        // without rows never enters the loop.
        if (x0 >= layout.width) return;
        raw.push_back(0);
        uint32_t bits = 0;
        int held = 0;
        for (int x = x0; x < layout.width; x += dx) {
            const auto s = layout.samples(x, y);
            for (int c = 0; c < channels; ++c) {
                if (layout.bitDepth == 16) {
                    raw.push_back(uint8_t(s[size_t(c)] >> 8));
                    raw.push_back(uint8_t(s[size_t(c)]));
                    continue;
                }
                // Samples are packed from the high bits down: 1, 2, 3, 0 at 2 bits make 01101100,
                // or 0x6C. Depths 1, 2, 4 and 8 divide 8, so held lands on 8 exactly. A sample too
                // large for its depth would spill into its neighbour.
                bits = (bits << layout.bitDepth) | s[size_t(c)];
                held += layout.bitDepth;
                if (held == 8) {
                    raw.push_back(uint8_t(bits));
                    bits = 0;
                    held = 0;
                }
            }
        }
        // Moves a part-filled last byte up to the high bits: a lone 2-bit sample of 1 becomes
        // 0x40. The next row then starts on a new byte.
        if (held > 0) raw.push_back(uint8_t(bits << (8 - held)));
    }
}

// The chunk order matters: IHDR comes first, PLTE before tRNS, both before IDAT, and IEND last.
inline std::vector<uint8_t> MakeTestPng(const TestPngLayout& layout) {
    std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> header;
    PutBigEndian(header, uint32_t(layout.width));
    PutBigEndian(header, uint32_t(layout.height));
    header.insert(header.end(),
                  {uint8_t(layout.bitDepth), uint8_t(layout.colorType), 0, 0, uint8_t(layout.interlaced)});
    PutChunk(file, "IHDR", header);
    if (!layout.palette.empty()) {
        std::vector<uint8_t> plte;
        for (const auto& rgb : layout.palette) plte.insert(plte.end(), rgb.begin(), rgb.end());
        PutChunk(file, "PLTE", plte);
    }
    if (!layout.paletteAlpha.empty()) PutChunk(file, "tRNS", layout.paletteAlpha);
    std::vector<uint8_t> raw;
    if (layout.interlaced) {
        // The Adam7 passes as first column, first row, column step and row step. All passes go
        // into one compressed stream in this order.
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) PutPass(raw, layout, p[0], p[1], p[2], p[3]);
    } else {
        PutPass(raw, layout, 0, 0, 1, 1);
    }
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites size with
    // the length really used, and the resize cuts off the rest.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
    packed.resize(size);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});
    return file;
}

}  // namespace render_test
