/*
 * Turns a recipe into a finished city map, drawing on one random stream seeded from the recipe.
 * The street network is rebuilt from the same plan, with one more street made two-way each time,
 * until its lanes form a single strongly connected graph or no further change helps. Dressing,
 * spawn point and collectables follow in that order, because each step reads what the earlier ones
 * left in the map. Reordering the steps that share the random stream would change the city a seed
 * gives.
 */
#include "CityGenerator.h"

#include <algorithm>
#include <cmath>

#include "CityDresser.h"
#include "CityMath.h"
#include "CityRandom.h"
#include "CollectablePlacer.h"
#include "RoadNetworkBuilder.h"
#include "StreetPlan.h"

namespace citygen {

namespace {

// Lanes that cannot reach, or cannot be reached from, the bulk of the network (Kosaraju over lanes).
std::vector<CityMap::LaneRef> LanesOutsideMainComponent(const CityMap& map) {
    // Lanes get flat indices through prefix sums: roads with 2 and 3 lanes give first = {0, 2, 5},
    // so lane 1 of road 1 is index 3.
    std::vector<int> first(map.roads.size() + 1, 0);
    for (size_t r = 0; r < map.roads.size(); ++r)
        first[r + 1] = first[r] + static_cast<int>(map.roads[r].lanes.size());
    const int count = first.back();
    std::vector<std::vector<int>> forward(count), backward(count);
    std::vector<CityMap::LaneRef> refs(count);
    for (size_t r = 0; r < map.roads.size(); ++r) {
        for (size_t l = 0; l < map.roads[r].lanes.size(); ++l) {
            const int from = first[r] + static_cast<int>(l);
            refs[from] = {static_cast<int32_t>(r), static_cast<int32_t>(l)};
            for (const CityMap::LaneRef& to : map.roads[r].lanes[l].jointLanes) {
                // The ids are used unchecked, so jointLanes must name existing roads and lanes.
                const int index = first[to.roadId] + to.laneId;
                forward[from].push_back(index);
                backward[index].push_back(from);
            }
        }
    }
    // First pass: finishing order on the forward graph.
    std::vector<int> order;
    std::vector<char> seen(count, 0);
    for (int start = 0; start < count; ++start) {
        if (seen[start]) continue;
        // An explicit stack of lane and next edge replaces recursion, whose depth could reach the
        // number of lanes.
        std::vector<std::pair<int, size_t>> stack{{start, 0}};
        seen[start] = 1;
        while (!stack.empty()) {
            // These references point into the stack and the push below may invalidate them, so
            // next is advanced first and neither is used after the push.
            auto& [node, next] = stack.back();
            if (next < forward[node].size()) {
                const int to = forward[node][next++];
                if (!seen[to]) {
                    seen[to] = 1;
                    stack.push_back({to, 0});
                }
            } else {
                order.push_back(node);
                stack.pop_back();
            }
        }
    }
    // Second pass: components on the reversed graph.
    std::vector<int> component(count, -1);
    std::vector<int> sizes;
    // In reverse finishing order, a flood along reversed edges stays within one component, since
    // the lanes it could leak into are already labelled.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (component[*it] >= 0) continue;
        const int id = static_cast<int>(sizes.size());
        sizes.push_back(0);
        std::vector<int> stack{*it};
        component[*it] = id;
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            ++sizes[id];
            for (int from : backward[node]) {
                if (component[from] < 0) {
                    component[from] = id;
                    stack.push_back(from);
                }
            }
        }
    }
    // With sizes {1, 40, 2} component 1 is the main one and three lanes are returned. A map
    // without lanes gives index 0 and an empty result.
    const int main = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    std::vector<CityMap::LaneRef> outside;
    for (int i = 0; i < count; ++i) {
        if (component[i] != main) outside.push_back(refs[i]);
    }
    return outside;
}

// The spawn point: the middle of the right-hand lane of the avenue block closest to the origin.
void ChooseSpawn(CityMap& map) {
    const CityMap::RoadStrip* best = nullptr;
    float bestDistance = 1e9f;
    for (const CityMap::RoadStrip& strip : map.strips) {
        if (strip.kind != CityMap::StripKind::Avenue) continue;
        const Vec3 middle = Lerp(strip.points.front(), strip.points.back(), 0.5f);
        const float distance = PlanarLength(middle);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &strip;
        }
    }
    // Without an avenue the spawn keeps its default values.
    if (!best) return;
    const CityMap::Lane& lane = map.roads[best->roadId].lanes.front();
    map.spawn.position = Lerp(lane.start, lane.end, 0.5f) + Vec3{0, 0.5f, 0};
    map.spawn.yaw = YawOf(lane.end - lane.start);
}

}  // namespace

CityMap CityGenerator::Generate(const CityRecipe& recipe, int firstCollectableId) {
    CityRandom random(recipe.seed);
    StreetPlan plan(recipe, random);
    CityMap map;
    // One-way streets can leave lanes that lead nowhere or are never reached; such streets become
    // two-way until every lane belongs to one strongly connected network.
    for (int attempt = 0;; ++attempt) {
        // The map starts afresh on each attempt; only the plan carries the two-way changes
        // forward.
        map = CityMap{};
        map.mapId = recipe.mapId;
        map.name = recipe.name;
        map.seed = recipe.seed;
        map.size = recipe.size;
        map.wrapMargin = recipe.wrapMargin;
        RoadNetworkBuilder builder(plan, map);
        builder.Build();
        const std::vector<CityMap::LaneRef> stranded = LanesOutsideMainComponent(map);
        // The cap guarantees an end: if the two counts add up to 32, attempt 33 is the last, and
        // its map is kept even with stranded lanes.
        if (stranded.empty() || attempt > plan.XCount() + plan.ZCount()) break;
        bool fixed = false;
        for (const CityMap::LaneRef& ref : stranded) {
            bool xLine = false;
            int index = 0;
            if (!builder.LineOfRoad(ref.roadId, xLine, index)) continue;
            const StreetLine& line = xLine ? plan.xLines[index] : plan.zLines[index];
            if (!line.OneWay()) continue;
            plan.MakeTwoWay(xLine, index);
            fixed = true;
            // One street per attempt, as the rebuilt network may already reconnect the other
            // stranded lanes.
            break;
        }
        if (!fixed) break;  // left for the network tests to report
    }
    CityDresser(plan, map, random).Dress();
    ChooseSpawn(map);
    CollectablePlacer(recipe, map, random).Place();
    // Numbering comes last so that it covers the whole list, whichever step added an entry.
    for (size_t c = 0; c < map.collectables.size(); ++c)
        map.collectables[c].id = firstCollectableId + static_cast<int>(c);
    return map;
}

std::vector<CityMap> CityGenerator::GenerateAll() {
    std::vector<CityMap> maps;
    int nextId = 0;
    for (const CityRecipe& recipe : CityRecipe::All()) {
        maps.push_back(Generate(recipe, nextId));
        // If the first city holds 75 collectables, the second one starts at id 75.
        nextId += static_cast<int>(maps.back().collectables.size());
    }
    return maps;
}

}  // namespace citygen
