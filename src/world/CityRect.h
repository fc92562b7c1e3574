// Axis-aligned rectangles in the ground plane (x, z) and the cutting the ground needs: a block's top
// with the water, the sand and the ramp paths taken out, a surface split at chunk borders.
#pragma once

#include <vector>

struct CityRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    bool empty() const { return !(maxX > minX) || !(maxZ > minZ); }
    bool Overlaps(const CityRect& other) const {
        return other.minX < maxX && minX < other.maxX && other.minZ < maxZ && minZ < other.maxZ;
    }
    bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
    CityRect Intersect(const CityRect& other) const;
    CityRect Shrunk(float inset) const { return {minX + inset, minZ + inset, maxX - inset, maxZ - inset}; }

    // Replaces `pieces` by what is left of them outside `hole` (at most four pieces per piece).
    static void Subtract(std::vector<CityRect>& pieces, const CityRect& hole);
};
