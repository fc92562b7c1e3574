// Places a city's stars and trophies: along the kerbs of streets and the shoulders of the highway,
// evenly spread, clear of the seam, of the spawn point and of each other. (Stunt jumps come with their
// ramps, from the dresser.)
#pragma once

#include "CityMath.h"
#include "CityRandom.h"
#include "CityRecipe.h"

namespace citygen {

class CollectablePlacer {
public:
    static constexpr float MinSpacing = 45.0f;
    static constexpr float SpawnClearance = 60.0f;
    static constexpr float HoverHeight = 1.2f;  // above the road surface

    CollectablePlacer(const CityRecipe& recipe, CityMap& map, CityRandom& random);
    void Place();

private:
    const CityRecipe& recipe_;
    CityMap& map_;
    CityRandom& random_;
};

}  // namespace citygen
