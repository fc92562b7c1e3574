// Stunt ramps: a take-off wedge, the gap, a landing wedge, with a flat paved run-up before and
// run-out after, all on the "ramp" surface. The run-up and run-out replace the ground under them
// when the ramp runs along the street grid (the ground mesher cuts them out), else they lie on it.
#pragma once

#include <array>

#include "world/CityChunkGrid.h"
#include "world/CityRect.h"
#include "world/citymap/CityMap.h"

class CityRampMesher {
public:
    static constexpr float RunUp = 14;   // paved approach before the take-off
    static constexpr float RunOut = 12;  // paved stretch after the landing

    // The run-up and run-out as ground rectangles; false when the ramp does not run along x or z.
    static bool PathRects(const CityMap::Ramp& ramp, std::array<CityRect, 2>& out);
    static void Build(const CityMap& city, CityChunkGrid& grid);
};
