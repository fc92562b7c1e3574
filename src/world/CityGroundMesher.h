// The ground of a city: the blocks between the streets (a slab with its kerb and pavement, or flush
// parks, beaches, banks and the ground under the highway), the sand and grass areas over them, and the
// water: its surface, the basin under it and the trigger volumes tagged "Water". Blocks and areas are
// cut where water or a ramp's paved path lies.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CityGroundMesher {
public:
    static void Build(const CityMap& city, CityChunkGrid& grid);
};
