// The layers and tags that content/layers.json gives the world's objects (road surfaces, kerbs,
// terrain, ramps, buildings, water volumes, props), the layer names themselves and the navigation
// agent types, among them the road-only agent that flee paths are planned for.
//
// A missing or malformed file is logged and the built-in table (the same as the shipped file) is used,
// so the world still builds with the layers the rest of the game expects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/nav/NavMeshBuildSettings.h"
#include "world/citymap/CityMap.h"

class WorldLayers {
public:
    struct Placement {
        int layer = 0;
        std::string tag = "Untagged";
    };
    // The kinds of world object the file's "objects" table places.
    // Detail: small static scenery (benches, bushes), drawn only near the camera.
    enum class Kind { RoadSurface, Kerb, Terrain, Ramp, Building, WaterVolume, Prop, Detail };
    static constexpr int KindCount = 8;

    struct AgentType {
        std::string name;
        float radius = 0.5f;
    };

    // Reads the file and registers its layer names with the engine.
    static WorldLayers Load(const std::string& path);
    // The built-in table, its layer names registered.
    static WorldLayers Defaults();

    const Placement& Of(Kind kind) const { return placements_[static_cast<size_t>(kind)]; }
    // A ground surface: the layer of the kind it belongs to (street, pavement, terrain, ramp) and the
    // surface's own tag, the one the bike's surface list knows it by.
    Placement OfSurface(CityMap::Surface surface) const;

    // ---- physics
    // Keeps apart the pairs of layers the file's collision matrix lists (every other pair collides).
    // Does nothing without a physics world.
    void ApplyCollisionMatrix() const;
    const std::vector<std::pair<int, int>>& ignoredLayerPairs() const { return ignoredPairs_; }

    // ---- navigation
    // Agent types by index; the road-only agent is the one at roadAgentIndex.
    const std::vector<AgentType>& agentTypes() const { return agentTypes_; }
    static constexpr int roadAgentIndex = 1;
    // The navigation area of road surfaces.
    uint8_t roadArea() const { return roadArea_; }
    // Makes the navigation world's agent types match the file (creating the missing ones) and
    // returns the road-only agent's settings; agentTypeID -1 when there is no navigation world.
    engine::NavMeshBuildSettings RoadAgentSettings() const;

private:
    struct LayerName {
        int index;
        std::string name;
    };
    void Register() const;

    std::vector<LayerName> layerNames_;
    std::array<Placement, KindCount> placements_;
    std::vector<AgentType> agentTypes_;
    std::vector<std::pair<int, int>> ignoredPairs_;
    uint8_t roadArea_ = 3;
};
