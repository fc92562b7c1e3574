// PNG reading and writing through libpng. Reading accepts every colour type (grey, grey with alpha,
// indexed with or without transparency, RGB, RGBA), 1 to 16 bits per channel and interlaced files, and
// always gives 8-bit RGBA. Rows are bottom row first, the way textures and the frame buffer store them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Color.h"

namespace engine {

class PngCodec {
public:
    // Images above this many pixels are refused before anything is allocated for them.
    static constexpr int64_t MaxPixels = 64LL * 1024 * 1024;
    static constexpr int MaxSide = 16384;

    struct Image {
        int width = 0, height = 0;
        std::vector<Color32> pixels;  // width * height, bottom row first
    };
    enum class Channels { RGB, RGBA };

    // False, with the reason in `error`, for anything that is not a whole, readable PNG.
    static bool Decode(std::span<const uint8_t> bytes, Image& out, std::string* error = nullptr);
    // `pixels` holds width * height entries, bottom row first. Empty on failure (logged).
    static std::vector<uint8_t> Encode(std::span<const Color32> pixels, int width, int height,
                                       Channels channels);
};

}  // namespace engine
