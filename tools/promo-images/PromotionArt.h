// The promotion images of the dev server, drawn in code: a sky gradient over a skyline, a road, a
// rider on a bike in each advert's own colours, the game's name and a play button. The set mixes still images
// with and without power-of-two sides and animated ones (the bike rides across the frame), so every caching
// and decoding path has a case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
    // One frame of the picture with colour scheme `palette`, the bike `progress` (0..1) across it,
    // `title` (capital letters and spaces) across the top and a play button on the road.
    static RgbaImage Draw(int width, int height, int palette, float progress, std::string_view title);
    // The whole set, encoded.
    static std::vector<PromotionImage> Set();
};

}  // namespace promoimages
