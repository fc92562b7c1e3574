// The road-only navigation mesh of a city, in play while its map is: the component sits on the map's
// root, adds the mesh when the map is shown and takes it away when the map is hidden, so the two
// cities (which share their coordinates) never answer each other's queries.
//
// The mesh may instead be made when its map is first shown, on a worker thread (read from its cache
// file, or built and written there): the launch does not wait for it, and until it is ready the
// map's queries find no mesh, so they fail as they do off the roads. It joins when WorkDelivery says
// so: in a run that must replay, a fixed number of frames after the map was shown.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavMeshGeometry.h"
#include "world/citymap/CityMap.h"

class CityNavMesh : public engine::Component {
public:
    // The city's road triangles in `area`, with their copies across each wrap edge they are near, so
    // paths planned near the seam continue on the far side's roads as the world shows them.
    static engine::NavMeshGeometry RoadGeometry(const CityMap& city, uint8_t area);

    // What the mesh is made from when it is made in the background.
    struct Recipe {
        engine::NavMeshGeometry geometry;
        engine::NavMeshBuildSettings settings;
        std::string cachePath;  // empty: built, not cached
    };
    // The mesh is made from `recipe` on a worker thread once the map is first shown.
    void BuildWhenShown(Recipe recipe);
    // Whether the mesh is in hand (it answers while the map is shown).
    bool ready() const { return data != nullptr; }

    std::shared_ptr<const engine::NavMeshData> data;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void AddToWorld();

    std::optional<Recipe> recipe_;  // until the build starts
    std::future<std::shared_ptr<engine::NavMeshData>> pending_;
    int64_t pendingSince_ = 0;  // the frame the build started in
    int instanceId_ = 0;        // the mesh's id in the navigation world while the map is shown, else 0
};
