// The paint on the roads, read from the road network: edge lines along every strip, dashed lines
// between lanes of one direction, a double yellow centre line between the directions (two lines at
// the median's edges on avenues), a stop line where a lane ends at a junction with a zebra crossing
// beyond it on the ground streets, and arrows along one-way streets. Paint is drawn on the street
// surface a little above the asphalt and never collides.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CityMarkingMesher {
public:
    static constexpr float PaintLift = 0.03f;  // above the asphalt
    static constexpr float LineWidth = 0.15f;
    static constexpr float DashLength = 3, DashGap = 6;

    static void Build(const CityMap& city, CityChunkGrid& grid);
};
