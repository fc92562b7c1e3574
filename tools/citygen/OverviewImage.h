// A top-down overview picture of a city: blocks, parks, sand and water, buildings shaded by height,
// roads by lane count (the highway and its slip roads in orange), junction centres, stunt ramps,
// collectables by type and the spawn point. North (+z) is up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CityMath.h"

namespace citygen {

class OverviewImage {
public:
    // The whole map, or a square of `span` units around (centreX, centreZ) when span > 0.
    explicit OverviewImage(int pixels, float centreX = 0, float centreZ = 0, float span = 0);

    void Draw(const CityMap& map);
    bool WritePng(const std::string& path, std::string& error) const;

private:
    struct Rgb {
        uint8_t r, g, b;
    };
    struct Point {
        float u, v;
    };

    Point ToPixel(float x, float z) const;
    void FillConvex(const std::vector<Point>& polygon, Rgb colour);
    void FillWorldRect(float minX, float minZ, float maxX, float maxZ, Rgb colour);
    void FillWorldQuad(const CityMap::Quad& quad, Rgb colour);
    void DrawWorldLine(Vec3 from, Vec3 to, float width, Rgb colour);
    void FillDisc(float x, float z, float radiusPixels, Rgb colour);
    void Marker(float x, float z, int type);

    int pixels_;
    float size_ = 2000;  // the map's
    float centreX_, centreZ_, span_;
    float offsetX_ = 0, offsetZ_ = 0;  // the wrapped copy being drawn
    std::vector<uint8_t> rgb_;
};

}  // namespace citygen
