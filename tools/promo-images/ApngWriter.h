// Writes PNG files, still or animated (APNG), from RGBA pixels. A single frame without timing is a
// plain PNG that every decoder reads; several frames add the animation chunks (acTL, fcTL, fdAT),
// each frame covering the whole canvas, replacing the previous one.
#pragma once

#include <cstdint>
#include <vector>

namespace promoimages {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes per pixel
};

struct AnimationFrame {
    RgbaImage image;
    uint16_t delayNumerator = 1;  // shown for numerator / denominator seconds
    uint16_t delayDenominator = 10;
};

class ApngWriter {
public:
    static std::vector<uint8_t> EncodeStill(const RgbaImage& image);
    // Frames must share the first frame's size; an empty list gives an empty result.
    static std::vector<uint8_t> EncodeAnimated(const std::vector<AnimationFrame>& frames);
};

}  // namespace promoimages
