// The roads of a city: the asphalt of every strip and junction on the "street" surface, and for the
// highway decks, slip roads and bridges their sides and underside, the barriers along their edges
// (left open where another road joins) and the pillars they stand on.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CityRoadMesher {
public:
    static constexpr float DeckThickness = 0.8f;
    static constexpr float BarrierHeight = 0.9f;
    static constexpr float BarrierWidth = 0.3f;

    static void Build(const CityMap& city, CityChunkGrid& grid);
};
