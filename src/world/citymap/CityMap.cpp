/*
 * Answers three small queries on a city map: the tag of a surface, the offsets at which an item
 * near an edge is repeated, and the lane behind a LaneRef.
 */
#include "world/citymap/CityMap.h"

#include <cmath>

const char* CityMap::SurfaceTag(Surface surface) {
    switch (surface) {
        case Surface::Street:
            return "street";
        case Surface::Pavement:
            return "pavement";
        case Surface::Grass:
            return "grass";
        case Surface::Sand:
            return "Sand";
        case Surface::Dirt:
            return "dirt";
        case Surface::Ramp:
            return "ramp";
    }
    return "street";
}

int CityMap::WrapOffsets(float x, float z, float halfExtent, std::array<Vec3, 4>& out) const {
    const float half = size * 0.5f;
    // With size 2000, margin 400 and half extent 10, reach is 410. An item at x 700 passes 590, so
    // it also appears at -1300.
    const float reach = wrapMargin + halfExtent;
    float xs[2] = {0, 0};
    float zs[2] = {0, 0};
    int xCount = 1, zCount = 1;
    if (x > half - reach)
        xs[xCount++] = -size;
    else if (x < -half + reach)
        xs[xCount++] = size;
    if (z > half - reach)
        zs[zCount++] = -size;
    else if (z < -half + reach)
        zs[zCount++] = size;
    int count = 0;
    // Index 0 on both axes is the zero offset, so the item itself comes first.
    for (int i = 0; i < xCount; ++i) {
        for (int j = 0; j < zCount; ++j) out[count++] = {xs[i], 0, zs[j]};
    }
    return count;
}

// Returns null for an id out of range, including the default -1.
const CityMap::Lane* CityMap::FindLane(LaneRef ref) const {
    if (ref.roadId < 0 || ref.roadId >= static_cast<int32_t>(roads.size())) return nullptr;
    const Road& road = roads[ref.roadId];
    if (ref.laneId < 0 || ref.laneId >= static_cast<int32_t>(road.lanes.size())) return nullptr;
    return &road.lanes[ref.laneId];
}
