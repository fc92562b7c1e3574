// The navigation facade game code calls: put built meshes in play, look up agent types, and ask
// where the navigable ground is. Everything acts on NavigationWorld::Current(); without one, queries
// find nothing. Queries allocate nothing; they run on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector.h"
#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshData.h"

namespace engine {

class DebugDraw;

class NavMesh {
public:
    // Areas 0..15: walkable ground, ground that is not (left out of the mesh) and jumps; the rest are
    // the content's own (road, pavement...).
    static constexpr int kWalkableArea = 0;
    static constexpr int kNotWalkableArea = 1;
    static constexpr int kJumpArea = 2;
    static constexpr uint32_t AllAreas = 0xFFFFFFFFu;

    // Which polygons a query may use: those of an area in the mask, on the meshes of the agent type.
    struct QueryFilter {
        uint32_t areaMask = AllAreas;
        int agentTypeID = 0;
    };

    struct Hit {
        Vector3 position;  // on the mesh (sampling) or on its outline (closest edge)
        Vector3 normal;    // the polygon's up (sampling); away from the outline (closest edge)
        float distance = Mathf::Infinity;
        uint32_t mask = 0;  // the area bit of the polygon found
        bool hit = false;
    };

    // ---- meshes in play
    static int AddNavMeshData(std::shared_ptr<const NavMeshData> data);
    static void RemoveNavMeshData(int instanceId);
    static void RemoveAllNavMeshData();

    // ---- agent types; index 0 is the default agent. Out of range: settings with agentTypeID -1.
    static int GetSettingsCount();
    static NavMeshBuildSettings GetSettingsByIndex(int index);
    static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
    static NavMeshBuildSettings CreateSettings();
    static bool UpdateSettings(const NavMeshBuildSettings& settings);

    // ---- queries
    // The nearest point of the mesh within maxDistance of point.
    static bool SamplePosition(Vector3 point, Hit& hit, float maxDistance, const QueryFilter& filter);
    static bool SamplePosition(Vector3 point, Hit& hit, float maxDistance, uint32_t areaMask);
    // The nearest point of the mesh's outline, from the point of the mesh nearest to `point`;
    // distance is measured from that point of the mesh.
    static bool FindClosestEdge(Vector3 point, Hit& hit, const QueryFilter& filter);
    static bool FindClosestEdge(Vector3 point, Hit& hit, uint32_t areaMask);

    // Outlines (category NavEdges): the mesh's edges where it ends, and fainter where polygons meet.
    static void DrawEdges(DebugDraw& sink);
};

}  // namespace engine
