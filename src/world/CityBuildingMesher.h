// Buildings: boxes turned on their lots, colliding as plain boxes and drawn as
//  - a ground floor: a shop front (plinth, glass, a coloured fascia, now and then an awning) or a
//    plain base with a door on the street side,
//  - the floors above as one facade per side, mapped with whole windows (the window texture), its
//    window pattern shifted per building so no two neighbours match,
//  - a parapet round the roof and roof clutter (air-conditioning boxes, water tanks, a stair
//    housing).
// Everything varies with a hash of the building's position, so the same city always looks the same.
#pragma once

#include "world/CityChunkGrid.h"
#include "world/citymap/CityMap.h"

class CityBuildingMesher {
public:
    static constexpr float FloorHeight = 3;
    static constexpr float GroundFloorHeight = 4.2f;
    static constexpr float WindowBay = 3.2f;  // the width of one window with its wall

    static void Build(const CityMap& city, CityChunkGrid& grid);
};
