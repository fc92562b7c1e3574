/*
 * Gathers two candidate points per long enough strip, shuffles them, and accepts them greedily
 * until both quotas are met or the candidates run out, so a crowded city can end up with fewer.
 * The spawn point and the collectables from earlier steps must already be in the map, since both
 * restrict where new ones go.
 */
#include "CollectablePlacer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CityDresser.h"

namespace citygen {

CollectablePlacer::CollectablePlacer(const CityRecipe& recipe, CityMap& map, CityRandom& random)
    : recipe_(recipe), map_(map), random_(random) {}

void CollectablePlacer::Place() {
    std::vector<Vec3> candidates;
    for (const CityMap::RoadStrip& strip : map_.strips) {
        if (strip.kind == CityMap::StripKind::SlipRoad) continue;
        const Vec3 from = strip.points.front(), to = strip.points.back();
        if (PlanarLength(to - from) < 40) continue;
        const Vec3 right = RightOf(to - from);
        for (float t : {0.3f, 0.7f}) {
            // Close to the kerb, or on the hard shoulder of the highway.
            const float side = random_.Chance(0.5f) ? 1.0f : -1.0f;
            // A strip 12 wide puts the point 4.8 from its centre line, 1.2 inside the edge.
            const Vec3 at = Lerp(from, to, t) + right * (side * (strip.width * 0.5f - 1.2f));
            candidates.push_back(at + Vec3{0, HoverHeight, 0});
        }
    }
    random_.Shuffle(candidates);
    // A map of size 2000 gives a limit of 960 on both axes.
    const float limit = map_.size * 0.5f - CityDresser::SeamClearance;
    std::vector<Vec3> taken;
    for (const CityMap::Collectable& existing : map_.collectables) taken.push_back(existing.position);
    int stars = 0, trophies = 0;
    for (const Vec3& at : candidates) {
        if (stars >= recipe_.stars && trophies >= recipe_.trophies) break;
        if (std::fabs(at.x) > limit || std::fabs(at.z) > limit) continue;
        // Distances wrap, so points facing each other across an edge count as near.
        if (WrappedPlanarDistance(at, map_.spawn.position, map_.size) < SpawnClearance) continue;
        const bool crowded = std::any_of(taken.begin(), taken.end(), [&](const Vec3& other) {
            return WrappedPlanarDistance(at, other, map_.size) < MinSpacing;
        });
        if (crowded) continue;
        // Alternate the two kinds so both spread over the whole city.
        const bool star = trophies >= recipe_.trophies || (stars < recipe_.stars && stars <= trophies);
        CityMap::Collectable collectable;
        // These are the numbers OverviewImage::Marker switches on.
        collectable.type = star ? 1 : 0;
        collectable.position = at;
        collectable.euler = {0, random_.Range(0, 360), 0};
        map_.collectables.push_back(collectable);
        taken.push_back(at);
        (star ? stars : trophies) += 1;
    }
}

}  // namespace citygen
