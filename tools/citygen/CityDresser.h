// Dresses a city around its road network: the blocks between the streets with their pavements,
// buildings of varied heights, parks, the lake or river with beaches, stunt ramps with their jump
// placements, loose props and the pillars under the highway and its slip roads.
#pragma once

#include <vector>

#include "CityMath.h"
#include "CityRandom.h"
#include "StreetPlan.h"

namespace citygen {

class CityDresser {
public:
    static constexpr float PavementWidth = 3.0f;
    static constexpr float KerbHeight = 0.15f;
    static constexpr float SeamClearance = 40.0f;  // collectables and spawn points keep this far from an edge

    CityDresser(StreetPlan& plan, CityMap& map, CityRandom& random);
    void Dress();

private:
    struct Rect {
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        float Width() const { return maxX - minX; }
        float Depth() const { return maxZ - minZ; }
    };
    // A place a stunt ramp fits: a stretch of open ground `along` the x or z axis.
    struct RampSlot {
        Rect area;
        bool alongX = true;
        float height = 0;
    };

    Rect CellRect(int i, int j) const;  // the land of a cell between the street edges (unwrapped)
    bool CellTouchesSeam(int i, int j) const;
    void AddBlock(const Rect& rect, CityMap::BlockKind kind, CityMap::Surface surface, float height);
    void AddBuildings(const Rect& block);
    void DressCells();
    void DressLake();
    void DressRiver();
    void FillRemovedSegments();
    void CollectParkSlots(const Rect& park);
    void EnsureEnoughRamps();
    void PlaceRamps();
    void PlaceProps();
    void PlacePillars();

    StreetPlan& plan_;
    CityMap& map_;
    CityRandom& random_;
    std::vector<RampSlot> slots_;
};

}  // namespace citygen
