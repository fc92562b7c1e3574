/*
 * Answers navigation queries by running Detour over the mesh instances of the current
 * NavigationWorld, and passes mesh and agent type changes on to that world. Both point queries
 * turn the filter into Detour's form, let FindNearest pick the closest polygon over the meshes of
 * the agent type, and have Describe fill in the polygon's normal and area bit. The edge query then
 * goes on from that polygon to the nearest wall. No state is kept here between calls.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/DebugDraw.h"

namespace engine {
namespace {

// How far an edge search spreads from its start before it gives up.
constexpr float kEdgeSearchRadius = 500;

// For calls that add or change something, where a missing world deserves a warning. Removals,
// lookups and queries ask for the current world themselves and do nothing quietly without one.
NavigationWorld* World(const char* what) {
    NavigationWorld* world = NavigationWorld::Current();
    if (!world) Log::Warning("NavMesh::{} has no navigation world to act on.", what);
    return world;
}

Vector3 Read(const float* v) {
    return {v[0], v[1], v[2]};
}

dtQueryFilter ToDetour(const NavMesh::QueryFilter& filter) {
    dtQueryFilter detour;
    // Detour accepts a polygon when its flags share a bit with the include flags. The builder sets
    // the flag `1 << area`, so the area mask can be used directly: mask 5 accepts areas 0 and 2.
    // Flags are 16 bits wide, which is why the upper half of the mask is cut off.
    detour.setIncludeFlags(static_cast<unsigned short>(filter.areaMask & 0xFFFFu));
    detour.setExcludeFlags(0);
    return detour;
}

// The polygon's centre and its upward normal (Newell's method, so any polygon shape works).
void PolygonShape(const dtMeshTile& tile, const dtPoly& poly, Vector3& centre, Vector3& normal) {
    centre = normal = Vector3::zero;
    for (int i = 0; i < poly.vertCount; ++i) {
        const Vector3 a = Read(&tile.verts[poly.verts[i] * 3]);
        // The modulo pairs the last vertex with the first, closing the outline.
        const Vector3 b = Read(&tile.verts[poly.verts[(i + 1) % poly.vertCount] * 3]);
        centre += a;
        normal += Vector3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    centre = centre / static_cast<float>(std::max<int>(1, poly.vertCount));
    normal = normal.normalized();
    // The sign of the sum depends on the winding, so it is turned to point up.
    if (normal.y < 0) normal = -normal;
}

// The best candidate so far. The infinite distance lets the first polygon found win, and a null
// `data` means that nothing was found. `data` is borrowed from the world's instance.
struct Nearest {
    const NavMeshData* data = nullptr;
    dtPolyRef polygon = 0;
    Vector3 point;
    float distance = Mathf::Infinity;
};

// The nearest polygon over all meshes of the filter's agent type, searched within a box of
// `halfExtents` (or, with `agentBox`, of the agent's size) around the point.
bool FindNearest(const NavigationWorld& world, const NavMesh::QueryFilter& filter,
                 const dtQueryFilter& detour, Vector3 point, Vector3 halfExtents, bool agentBox,
                 Nearest& nearest) {
    for (const NavigationWorld::Instance& instance : world.instances()) {
        const NavMeshData& data = *instance.data;
        if (data.settings().agentTypeID != filter.agentTypeID) continue;
        if (agentBox) {
            // The box is worked out again for each mesh from its own settings and reaches at least
            // 1 m sideways: radius 0.3 gives 1, radius 2 gives 4.
            const float across = std::max(1.0f, 2 * data.settings().agentRadius);
            halfExtents = {across, data.settings().agentHeight, across};
        }
        dtPolyRef polygon = 0;
        float found[3];
        // Detour reports success with a polygon of 0 when the box holds nothing that passes the
        // filter, so both are tested.
        if (dtStatusFailed(
                data.query().findNearestPoly(&point.x, &halfExtents.x, &detour, &polygon, found)) ||
            !polygon) {
            continue;
        }
        const float distance = Vector3::Distance(Read(found), point);
        // On equal distances the earlier instance stays.
        if (distance < nearest.distance) nearest = {&data, polygon, Read(found), distance};
    }
    return nearest.data != nullptr;
}

// Fills in only the normal and the area bit; position, distance and the hit flag are up to the
// caller.
void Describe(const Nearest& nearest, NavMesh::Hit& hit) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(nearest.data->mesh().getTileAndPolyByRef(nearest.polygon, &tile, &poly))) return;
    Vector3 centre;
    PolygonShape(*tile, *poly, centre, hit.normal);
    hit.mask = 1u << poly->getArea();
}

// When the point lies on the outline itself, Detour has no direction to give: use the wall of the
// start polygon that the hit lies on, facing into the polygon.
Vector3 WallNormal(const Nearest& nearest, const dtQueryFilter& detour, Vector3 at) {
    // More than one segment per edge, because an edge on a tile border can be split into several
    // portals and walls.
    constexpr int kMaxSegments = DT_VERTS_PER_POLYGON * 3;
    float segments[kMaxSegments * 6];
    dtPolyRef neighbours[kMaxSegments];
    int count = 0;
    const dtNavMeshQuery& query = nearest.data->query();
    if (dtStatusFailed(query.getPolyWallSegments(nearest.polygon, &detour, segments, neighbours, &count,
                                                 kMaxSegments))) {
        return Vector3::zero;
    }
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    nearest.data->mesh().getTileAndPolyByRef(nearest.polygon, &tile, &poly);
    Vector3 centre, up;
    PolygonShape(*tile, *poly, centre, up);
    float best = Mathf::Infinity;
    Vector3 normal;
    for (int i = 0; i < count; ++i) {
        if (neighbours[i] != 0) continue;  // a portal to another polygon, not a wall
        const Vector3 a = Read(&segments[i * 6]), b = Read(&segments[i * 6 + 3]);
        const Vector3 ab = b - a;
        // The projection of the point onto the segment, held between its ends. The lower bound on
        // the squared length avoids dividing by zero for a segment without length.
        const float t = Mathf::Clamp01(Vector3::Dot(at - a, ab) / std::max(ab.sqrMagnitude(), 1e-12f));
        const float distance = (a + ab * t - at).sqrMagnitude();
        if (distance >= best) continue;
        best = distance;
        // The wall's direction turned a quarter in the ground plane: a wall along (2, 0, 0) gives
        // (0, 0, 1). The sign is then chosen by the polygon's centre, so the segment's direction
        // does not matter.
        normal = Vector3{-ab.z, 0, ab.x}.normalized();
        if (Vector3::Dot(normal, centre - at) < 0) normal = -normal;
    }
    return normal;
}

}  // namespace

int NavMesh::AddNavMeshData(std::shared_ptr<const NavMeshData> data) {
    NavigationWorld* world = World("AddNavMeshData");
    return world ? world->Add(std::move(data)) : 0;
}

void NavMesh::RemoveNavMeshData(int instanceId) {
    if (NavigationWorld* world = NavigationWorld::Current()) world->Remove(instanceId);
}

void NavMesh::RemoveAllNavMeshData() {
    if (NavigationWorld* world = NavigationWorld::Current()) world->RemoveAll();
}

int NavMesh::GetSettingsCount() {
    const NavigationWorld* world = NavigationWorld::Current();
    return world ? static_cast<int>(world->agentTypes().size()) : 0;
}

// An agentTypeID of -1 tells the caller that there is no such entry; the other fields then hold
// their defaults.
NavMeshBuildSettings NavMesh::GetSettingsByIndex(int index) {
    const NavigationWorld* world = NavigationWorld::Current();
    if (world && index >= 0 && index < static_cast<int>(world->agentTypes().size()))
        return world->agentTypes()[index];
    NavMeshBuildSettings none;
    none.agentTypeID = -1;
    return none;
}

NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
    if (const NavigationWorld* world = NavigationWorld::Current()) {
        for (const NavMeshBuildSettings& settings : world->agentTypes()) {
            if (settings.agentTypeID == agentTypeID) return settings;
        }
    }
    NavMeshBuildSettings none;
    none.agentTypeID = -1;
    return none;
}

NavMeshBuildSettings NavMesh::CreateSettings() {
    NavigationWorld* world = World("CreateSettings");
    if (world) return world->CreateAgentType();
    NavMeshBuildSettings none;
    none.agentTypeID = -1;
    return none;
}

bool NavMesh::UpdateSettings(const NavMeshBuildSettings& settings) {
    NavigationWorld* world = World("UpdateSettings");
    return world && world->UpdateAgentType(settings);
}

bool NavMesh::SamplePosition(Vector3 point, Hit& hit, float maxDistance, const QueryFilter& filter) {
    // Reset first, so that a failed query does not leave an earlier result in `hit`.
    hit = {};
    const NavigationWorld* world = NavigationWorld::Current();
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (!world || !(maxDistance >= 0)) return false;
    const dtQueryFilter detour = ToDetour(filter);
    Nearest nearest;
    const Vector3 box = Vector3::one * maxDistance;
    // The search box has corners farther away than maxDistance. With a limit of 2, a point off by
    // 1.5 in both x and z is inside the box but 2.12 away, and is refused here.
    if (!FindNearest(*world, filter, detour, point, box, false, nearest) || nearest.distance > maxDistance)
        return false;
    hit.position = nearest.point;
    hit.distance = nearest.distance;
    Describe(nearest, hit);
    hit.hit = true;
    return true;
}

bool NavMesh::SamplePosition(Vector3 point, Hit& hit, float maxDistance, uint32_t areaMask) {
    // A bare area mask means agent type 0.
    return SamplePosition(point, hit, maxDistance, QueryFilter{areaMask, 0});
}

bool NavMesh::FindClosestEdge(Vector3 point, Hit& hit, const QueryFilter& filter) {
    hit = {};
    const NavigationWorld* world = NavigationWorld::Current();
    if (!world) return false;
    const dtQueryFilter detour = ToDetour(filter);
    Nearest nearest;
    // The zero extents are placeholders: with `agentBox` set, FindNearest replaces them by the
    // agent's size.
    if (!FindNearest(*world, filter, detour, point, Vector3::zero, true, nearest)) return false;
    float distance = 0;
    Vector3 position, normal;
    const dtStatus status = nearest.data->query().findDistanceToWall(
        nearest.polygon, &nearest.point.x, kEdgeSearchRadius, &detour, &distance, &position.x, &normal.x);
    // When no wall is within reach, Detour returns the search radius itself as the distance, so
    // only a smaller value is a real edge.
    if (dtStatusFailed(status) || !(distance < kEdgeSearchRadius)) return false;
    // Has to come before the normal is set below, because Describe writes the polygon's up vector
    // there.
    Describe(nearest, hit);
    hit.position = position;
    hit.distance = distance;
    // Detour's normal is the direction from the wall to the start point, scaled to length 1. At a
    // distance near zero that direction is lost or not finite, so the wall itself supplies it.
    hit.normal = distance > 1e-4f && std::isfinite(normal.x) ? normal : WallNormal(nearest, detour, position);
    hit.hit = true;
    return true;
}

bool NavMesh::FindClosestEdge(Vector3 point, Hit& hit, uint32_t areaMask) {
    return FindClosestEdge(point, hit, QueryFilter{areaMask, 0});
}

void NavMesh::DrawEdges(DebugDraw& sink) {
    const NavigationWorld* world = NavigationWorld::Current();
    if (!world || !sink.Wants(DebugDraw::NavEdges)) return;
    const Color outline{0.1f, 0.8f, 1.0f};
    const Color inner{0.1f, 0.4f, 0.5f, 0.5f};
    for (const NavigationWorld::Instance& instance : world->instances()) {
        const dtNavMesh& mesh = instance.data->mesh();
        for (int t = 0; t < mesh.getMaxTiles(); ++t) {
            const dtMeshTile* tile = mesh.getTile(t);
            // getMaxTiles counts slots, and a slot without a header holds no tile.
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                // Off-mesh connections are links between two points, without an outline to draw.
                if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
                for (int i = 0; i < poly.vertCount; ++i) {
                    const Vector3 a = Read(&tile->verts[poly.verts[i] * 3]);
                    const Vector3 b = Read(&tile->verts[poly.verts[(i + 1) % poly.vertCount] * 3]);
                    sink.Line(a, b, poly.neis[i] == 0 ? outline : inner);
                }
            }
        }
    }
}

}  // namespace engine
