// Generates whole cities: street plan, road network, dressing, spawn point and collectables.
// Deterministic: the same recipe gives the same bytes.
#pragma once

#include <vector>

#include "CityRecipe.h"
#include "world/citymap/CityMap.h"

namespace citygen {

class CityGenerator {
public:
    // One city; its collectables take the ids firstCollectableId, firstCollectableId + 1, ...
    static CityMap Generate(const CityRecipe& recipe, int firstCollectableId);
    // Both cities in map id order, collectable ids running on from one city to the next.
    static std::vector<CityMap> GenerateAll();
};

}  // namespace citygen
