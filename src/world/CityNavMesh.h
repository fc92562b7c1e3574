// The road-only navigation mesh of a city, in play while its map is: the component sits on the map's
// root, adds the mesh when the map is shown and takes it away when the map is hidden, so the two
// cities (which share their coordinates) never answer each other's queries.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavMeshGeometry.h"
#include "world/citymap/CityMap.h"

class CityNavMesh : public engine::Component {
public:
    // The city's road triangles in `area`, with their copies across each wrap edge they are near, so
    // paths planned near the seam continue on the far side's roads as the world shows them.
    static engine::NavMeshGeometry RoadGeometry(const CityMap& city, uint8_t area);

    std::shared_ptr<const engine::NavMeshData> data;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int instanceId_ = 0;  // the mesh's id in the navigation world while the map is shown, else 0
};
