// The recipe of one city: grid, street classes, highway, water and how much of everything to place.
// The generator turns a recipe and its seed into a CityMap; the two recipes below are the game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace citygen {

struct CityRecipe {
    enum class WaterStyle { Lake, River };

    int mapId = 0;
    std::string name;
    uint32_t seed = 0;
    float size = 2000;
    float wrapMargin = 400;

    // Grid: x-lines run along z at x = -size/2 + pitchX * (i + 0.5); z-lines run along x likewise.
    int xLineCount = 16;
    int zLineCount = 16;
    int avenueEveryX = 4, avenueOffsetX = 1;
    int avenueEveryZ = 4, avenueOffsetZ = 1;
    std::vector<int> avenueLanes = {2};  // lanes per direction of successive avenues
    float oneWayShare = 0.45f;           // side streets that are one-way
    float removedSegmentShare = 0.08f;   // side-street segments left out (T-junctions, plazas)
    float parkShare = 0.1f;

    // The elevated highway along x, between z-lines highwayCell and highwayCell + 1, with interchanges
    // on the listed x-lines.
    int highwayCell = 9;
    int highwayLanes = 3;
    std::vector<int> interchangeLines = {5, 13};

    // Water: a lake over cells [lakeX0, lakeX1] x [lakeZ0, lakeZ1], or a river through cell column
    // riverCell running along z.
    WaterStyle water = WaterStyle::Lake;
    int lakeX0 = 10, lakeX1 = 12, lakeZ0 = 2, lakeZ1 = 3;
    int riverCell = 13;
    float riverWidth = 56;

    // Buildings: tallest around the downtown point, falling off with the distance on the torus.
    float downtownX = 0, downtownZ = 0;
    float downtownHeight = 110, suburbHeight = 14;

    // Collectables to place.
    int stuntJumps = 28, stars = 25, trophies = 22;

    float PitchX() const { return size / static_cast<float>(xLineCount); }
    float PitchZ() const { return size / static_cast<float>(zLineCount); }

    static CityRecipe Townscape();
    static CityRecipe Ruvirur();
    // Both cities, in map id order.
    static std::vector<CityRecipe> All();
};

}  // namespace citygen
