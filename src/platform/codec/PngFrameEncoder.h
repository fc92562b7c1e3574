// Writes a full 8-bit RGBA image as a still PNG: IHDR, one IDAT holding a fresh zlib stream of
// unfiltered rows, IEND, each chunk with its CRC-32. Used for the frame files of animated adverts,
// which the ordinary image loader then reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PngFrameEncoder {
public:
    // `rgba` holds width * height * 4 bytes, top row first. level: zlib 0..9.
    static std::vector<uint8_t> Encode(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                       int level = 6);

    // The file of frame k (from 1) of an animated image: its name without the extension + "_frame_" + k
    // + ".png" (IAS_1a_animated.png gives IAS_1a_animated_frame_1.png, ...).
    static std::string FrameFileName(std::string_view imageFileName, size_t k);
};

}  // namespace engine
