// Static street furniture and nature, placed from the city's layout (nothing of it is in the city
// file, and the same city always gets the same):
//  - street lights along the kerbs of every ground street (both sides of avenues), trees between
//    them on avenues, a street-name sign at the corners of each junction,
//  - trees, bushes and benches in the parks, clear of the stunt ramps' paths, and benches on plazas,
//  - clipped hedges round the parks, open where a ramp path meets them.
// Poles and trunks collide (through the structures); crowns, lamp heads, benches and bushes are only
// drawn. Benches and bushes are details, drawn only near the camera.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CitySceneryMesher {
public:
    static constexpr float LampSpacing = 32;
    static constexpr float LampHeight = 7;
    static constexpr float KerbInset = 0.6f;  // lamps and trees stand this far in from the kerb

    static void Build(const CityMap& city, CityChunkGrid& grid);
};
