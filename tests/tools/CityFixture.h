// Both generated cities, made once for all tests of this module.
#pragma once

#include <vector>

#include "CityGenerator.h"
#include "CityMath.h"

namespace citytest {

using namespace citygen;  // the vector operators

inline const std::vector<CityMap>& Cities() {
    static const std::vector<CityMap> cities = citygen::CityGenerator::GenerateAll();
    return cities;
}

// Planar distance from a point to a road strip's centreline, or a large value.
inline float DistanceToStrip(const CityMap::RoadStrip& strip, citygen::Vec3 at,
                             float* heightThere = nullptr) {
    float best = 1e9f;
    for (size_t p = 0; p + 1 < strip.points.size(); ++p) {
        const citygen::Vec3 a = strip.points[p], ab = strip.points[p + 1] - a;
        const float length2 = ab.x * ab.x + ab.z * ab.z;
        float t = length2 > 0 ? ((at.x - a.x) * ab.x + (at.z - a.z) * ab.z) / length2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const citygen::Vec3 closest = a + ab * t;
        const float distance = citygen::PlanarLength(at - closest);
        if (distance < best) {
            best = distance;
            if (heightThere) *heightThere = closest.y;
        }
    }
    return best;
}

}  // namespace citytest
