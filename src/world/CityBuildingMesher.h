// Buildings: boxes turned on their lots, drawn with a band of windows on every floor and a darker
// roof in the facade colour of their style, and colliding as plain boxes.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CityBuildingMesher {
public:
    static constexpr float FloorHeight = 3;

    static void Build(const CityMap& city, CityChunkGrid& grid);
};
