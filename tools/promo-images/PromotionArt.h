// The promotion images of the dev server, drawn in code: a sky gradient, a road and a rider on a
// bike in each advert's own colours. The set mixes still images with and without power-of-two sides
// and animated ones (the bike rides across the frame), so every caching and decoding path has a case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ApngWriter.h"

namespace promoimages {

struct PromotionImage {
    std::string fileName;  // served under /uploads/adverts/
    int width = 0;
    int height = 0;
    int frames = 1;  // 1: a still PNG
    std::vector<uint8_t> png;
};

class PromotionArt {
public:
    // One frame of the picture with colour scheme `palette`, the bike `progress` (0..1) across it.
    static RgbaImage Draw(int width, int height, int palette, float progress);
    // The whole set, encoded.
    static std::vector<PromotionImage> Set();
};

}  // namespace promoimages
