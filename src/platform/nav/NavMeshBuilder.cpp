/*
 * Builds a tiled navigation mesh from triangles with Recast and packs each tile for Detour. Build
 * validates the input, Prepare turns it into a Job that is read-only from then on, and up to four
 * threads take tile numbers from a shared counter and run BuildTile. The finished tiles are sorted
 * and handed to NavMeshData with a fingerprint of the input. BuildCached compares that fingerprint
 * with a saved mesh to decide whether a build is needed at all.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/engine/Log.h"

namespace engine {
namespace {

// Must not exceed DT_VERTS_PER_POLYGON, or Detour refuses to create the tile.
constexpr int kVertsPerPoly = 6;
constexpr int kNotWalkableArea = 1;
constexpr int kMaxAreas = 16;         // areas are filtered through 16-bit polygon flags
constexpr float kMaxEdgeLength = 12;  // metres along an outline before it is split
// In voxel cells, not square metres: regions smaller than this are merged into a neighbour where
// possible.
constexpr float kMergeRegionCells = 400;

// Frees a Recast object with its matching function when the scope ends, so BuildTile can return
// early at any step. Copying is disabled because two owners would free the same object twice.
template <typename T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* pointer) : p(pointer) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// What every tile needs: the configuration, the geometry as flat arrays and which triangles touch
// which tile.
struct Job {
    rcConfig config{};
    Vector3 origin;
    float tileWidth = 0;
    int across = 0, along = 0;
    // The vertex and index pointers look into the caller's geometry, which must stay alive and
    // unchanged while the Job is in use.
    const float* vertices = nullptr;
    int vertexCount = 0;
    const int32_t* indices = nullptr;
    std::vector<unsigned char> areas;  // Recast area per triangle (our area + 1, or none)
    std::vector<std::vector<int>> trianglesByTile;
    // In the units of the settings, for Detour's tile header; `config` holds the same limits
    // counted in voxels.
    float walkableHeight = 0, walkableRadius = 0, walkableClimb = 0;
};

// Has to pass before Prepare runs, which reads the first vertex and indexes vertices and areas
// without checks of its own. At least one triangle with indices in range also proves that there
// are vertices.
bool Validate(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    if (geometry.triangleCount() == 0 || geometry.indices.size() % 3 != 0) {
        Log::Error("Navigation mesh build: no triangles.");
        return false;
    }
    if (static_cast<int>(geometry.areas.size()) != geometry.triangleCount()) {
        Log::Error("Navigation mesh build: {} areas for {} triangles.", geometry.areas.size(),
                   geometry.triangleCount());
        return false;
    }
    const int count = static_cast<int>(geometry.vertices.size());
    for (int32_t index : geometry.indices) {
        if (index < 0 || index >= count) {
            Log::Error("Navigation mesh build: vertex index {} out of range.", index);
            return false;
        }
    }
    for (uint8_t area : geometry.areas) {
        if (area >= kMaxAreas) {
            Log::Error("Navigation mesh build: area {} is not in 0..15.", area);
            return false;
        }
    }
    // The negated comparisons also catch NaN, which would pass a plain `<= 0` test.
    if (!(settings.cellSize() > 0) || settings.tileSize < 16 || !(settings.agentHeight > 0) ||
        !(settings.agentRadius >= 0)) {
        Log::Error("Navigation mesh build: agent sizes, voxel size or tile size out of range.");
        return false;
    }
    return true;
}

Job Prepare(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, Bounds& bounds) {
    Job job;
    rcConfig& c = job.config;
    c.cs = settings.cellSize();
    c.ch = c.cs * 0.5f;
    c.walkableSlopeAngle = settings.agentSlope;
    // Rounding goes against the agent: height and radius up, climb down, so the mesh does not
    // promise room or steps the agent lacks. With voxelSize 0.25, cells are 0.25 wide and 0.125
    // high; height 2 becomes 16, climb 0.4 becomes 3 (from 3.2) and radius 0.5 becomes 2.
    c.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(kMaxEdgeLength / c.cs);
    c.maxSimplificationError = 1.3f;
    // Square metres to cells: 2 square metres at a cell size of 0.25 are 32 cells.
    c.minRegionArea = static_cast<int>(settings.minRegionArea / (c.cs * c.cs));
    c.mergeRegionArea = static_cast<int>(kMergeRegionCells);
    c.maxVertsPerPoly = kVertsPerPoly;
    c.tileSize = settings.tileSize;
    // Every tile is built with a margin of extra cells around it, so that erosion and regions near
    // its edge see the neighbouring ground and the tiles fit together. A radius of 2 cells gives a
    // border of 5, and a tile of 128 becomes a grid of 138 by 138.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = c.tileSize + 2 * c.borderSize;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    job.walkableHeight = settings.agentHeight;
    job.walkableRadius = settings.agentRadius;
    job.walkableClimb = settings.agentClimb;

    Vector3 min = geometry.vertices[0], max = min;
    for (Vector3 v : geometry.vertices) {
        min = Vector3::Min(min, v);
        max = Vector3::Max(max, v);
    }
    bounds = Bounds::FromMinMax(min, max);
    job.origin = min;
    job.tileWidth = c.tileSize * c.cs;
    // At least one tile, even when the geometry has no extent along an axis.
    job.across = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / job.tileWidth)));
    job.along = std::max(1, static_cast<int>(std::ceil((max.z - min.z) / job.tileWidth)));
    job.vertices = &geometry.vertices[0].x;
    job.vertexCount = static_cast<int>(geometry.vertices.size());
    job.indices = geometry.indices.data();

    // Walkable ground keeps its area (shifted: Recast's area 0 means "nothing"); steep or
    // not-walkable triangles still block the voxels they fill.
    const float minUp = std::cos(settings.agentSlope * Mathf::Deg2Rad);
    const int triangles = geometry.triangleCount();
    job.areas.resize(triangles);
    job.trianglesByTile.resize(static_cast<size_t>(job.across) * job.along);
    const float border = c.borderSize * c.cs;
    for (int t = 0; t < triangles; ++t) {
        const Vector3 a = geometry.vertices[geometry.indices[3 * t]];
        const Vector3 b = geometry.vertices[geometry.indices[3 * t + 1]];
        const Vector3 d = geometry.vertices[geometry.indices[3 * t + 2]];
        const Vector3 normal = Vector3::Cross(b - a, d - a).normalized();
        // The absolute value makes the slope test independent of the triangle's winding. At 45
        // degrees the normal's y must be at least 0.707.
        const bool walkable = Mathf::Abs(normal.y) >= minUp && geometry.areas[t] != kNotWalkableArea;
        job.areas[t] = walkable ? static_cast<unsigned char>(geometry.areas[t] + 1) : RC_NULL_AREA;

        const Vector3 lo = Vector3::Min(a, Vector3::Min(b, d)) - job.origin;
        const Vector3 hi = Vector3::Max(a, Vector3::Max(b, d)) - job.origin;
        // A triangle is listed in each tile whose bordered area its bounds touch. With tiles 32
        // wide and a border of 1.25, one spanning x 33 to 40 lies in tile 1 but also goes to tile
        // 0, as (33 - 1.25) / 32 is below 1. The clamp keeps geometry on the outer edge within the
        // grid.
        const int x0 =
            std::clamp(static_cast<int>(std::floor((lo.x - border) / job.tileWidth)), 0, job.across - 1);
        const int x1 =
            std::clamp(static_cast<int>(std::floor((hi.x + border) / job.tileWidth)), 0, job.across - 1);
        const int z0 =
            std::clamp(static_cast<int>(std::floor((lo.z - border) / job.tileWidth)), 0, job.along - 1);
        const int z1 =
            std::clamp(static_cast<int>(std::floor((hi.z + border) / job.tileWidth)), 0, job.along - 1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x)
                job.trianglesByTile[static_cast<size_t>(z) * job.across + x].push_back(t);
        }
    }
    // The vertical range is the same for all tiles, so it is set once here; BuildTile fills in x
    // and z on its own copy. The top leaves room for an agent standing on the highest point.
    c.bmin[1] = min.y - 1;
    c.bmax[1] = max.y + settings.agentHeight + 1;
    return job;
}

// One tile through Recast's pipeline; empty data when nothing walkable lies in it.
std::vector<unsigned char> BuildTile(const Job& job, int tx, int tz, rcContext& context,
                                     std::vector<int>& indices, std::vector<unsigned char>& areas) {
    const std::vector<int>& triangles = job.trianglesByTile[static_cast<size_t>(tz) * job.across + tx];
    if (triangles.empty()) return {};
    rcConfig c = job.config;
    const float border = c.borderSize * c.cs;
    c.bmin[0] = job.origin.x + tx * job.tileWidth - border;
    c.bmin[2] = job.origin.z + tz * job.tileWidth - border;
    c.bmax[0] = job.origin.x + (tx + 1) * job.tileWidth + border;
    c.bmax[2] = job.origin.z + (tz + 1) * job.tileWidth + border;

    // The lists belong to the calling worker and are reused from tile to tile to save allocations,
    // so they must be emptied first.
    indices.clear();
    areas.clear();
    for (int t : triangles) {
        indices.insert(indices.end(), {job.indices[3 * t], job.indices[3 * t + 1], job.indices[3 * t + 2]});
        areas.push_back(job.areas[t]);
    }

    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&context, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return {};
    if (!rcRasterizeTriangles(&context, job.vertices, job.vertexCount, indices.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, c.walkableClimb)) {
        return {};
    }
    // The order matters: this filter makes low obstacles such as kerbs walkable when the ground
    // below them is, and the next two take away ledges and places without headroom. Run last, it
    // could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&context, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, c.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&context, c.walkableHeight, c.walkableClimb, *solid, *compact)) return {};
    // Shrinks the walkable area by the agent's radius, so that a path may run along the polygon
    // edges. The distance field comes after it because the regions are grown from the eroded area.
    if (!rcErodeWalkableArea(&context, c.walkableRadius, *compact)) return {};
    if (!rcBuildDistanceField(&context, *compact)) return {};
    if (!rcBuildRegions(&context, *compact, c.borderSize, c.minRegionArea, c.mergeRegionArea)) return {};

    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!rcBuildContours(&context, *compact, c.maxSimplificationError, c.maxEdgeLen, *contours)) return {};
    if (contours->nconts == 0) return {};
    Owned<rcPolyMesh, rcFreePolyMesh> polygons(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&context, *contours, c.maxVertsPerPoly, *polygons)) return {};
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&context, *polygons, *compact, c.detailSampleDist, c.detailSampleMaxError,
                               *detail)) {
        return {};
    }
    if (polygons->npolys == 0) return {};

    // Back to our area numbers; a polygon's flags are its area's bit, which query filters test.
    for (int i = 0; i < polygons->npolys; ++i) {
        // Undoes the shift made in Prepare: ground of area 2 went through Recast as 3, and comes
        // out as area 2 with flag 4. Null areas form no polygons, so the result does not go below
        // 0.
        const int area = polygons->areas[i] - 1;
        polygons->areas[i] = static_cast<unsigned char>(area);
        polygons->flags[i] = static_cast<unsigned short>(1u << area);
    }
    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = job.walkableHeight;
    params.walkableRadius = job.walkableRadius;
    params.walkableClimb = job.walkableClimb;
    // Detour's tile grid is flat, so its y is our z; NavMeshData::Tile uses the same naming.
    params.tileX = tx;
    params.tileY = tz;
    // Taken from the polygon mesh and not from `c`, whose bounds include the border. Recast has
    // removed the border from these, and the vertices are stored relative to them.
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = c.cs;
    params.ch = c.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    // Detour allocated the buffer, so it is copied and then released with dtFree, not with
    // `delete`.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return tile;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshGeometry& geometry,
                                                   const NavMeshBuildSettings& settings, int threads) {
    if (!Validate(geometry, settings)) return nullptr;
    Bounds bounds;
    const Job job = Prepare(geometry, settings, bounds);

    const int tileCount = job.across * job.along;
    std::vector<NavMeshData::Tile> tiles;
    std::mutex collected;
    std::atomic<int> next{0};
    auto work = [&] {
        // One context for each worker, with logging and timers off; threads do not share it.
        rcContext context(false);
        std::vector<int> indices;
        std::vector<unsigned char> areas;
        // The atomic increment gives each tile number to exactly one worker, and a worker that
        // gets a light tile simply takes the next. Numbers run row by row: with 5 tiles across,
        // number 7 is tx 2, tz 1.
        for (int i = next++; i < tileCount; i = next++) {
            const int tx = i % job.across, tz = i / job.across;
            std::vector<unsigned char> data = BuildTile(job, tx, tz, context, indices, areas);
            if (data.empty()) continue;
            // Held only while the result is stored; the building itself runs without the lock.
            std::lock_guard lock(collected);
            tiles.push_back({tx, tz, std::move(data)});
        }
    };
    // A `threads` of 0 or less means the hardware's count, which may itself be reported as 0; the
    // clamp turns that into 1.
    const int workers =
        std::clamp(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 4 workers are 3 new threads, and with 2
    // tiles only 1 is started. The joins must finish before `tiles` is read, and before the locals
    // captured by reference go away.
    for (int i = 1; i < std::min(workers, tileCount); ++i) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();

    if (tiles.empty()) {
        Log::Warning("Navigation mesh build: nothing walkable in {} triangles.", geometry.triangleCount());
    }
    // Tiles in a fixed order, so that equal inputs give equal meshes whichever thread finished first.
    std::sort(tiles.begin(), tiles.end(),
              [](const auto& a, const auto& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return NavMeshData::FromTiles(settings, Fingerprint(geometry, settings), bounds, std::move(tiles));
}

// Loads the mesh at cachePath and uses it only if its fingerprint matches the present input;
// otherwise builds anew and saves the result to the same path. A build that fails validation
// returns null and leaves the file alone.
std::shared_ptr<NavMeshData> NavMeshBuilder::BuildCached(const NavMeshGeometry& geometry,
                                                         const NavMeshBuildSettings& settings,
                                                         const std::string& cachePath, int threads) {
    const uint64_t fingerprint = Fingerprint(geometry, settings);
    if (auto cached = NavMeshData::Load(cachePath); cached && cached->fingerprint() == fingerprint)
        return cached;
    auto built = Build(geometry, settings, threads);
    if (built) built->Save(cachePath);
    return built;
}

// Hashes the raw bytes of the geometry and the settings one after another, so the order of the
// calls is part of the result: changing it makes saved meshes count as outdated. The thread count
// is left out because it does not affect the sorted tiles.
uint64_t NavMeshBuilder::Fingerprint(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* bytes, size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vector3));
    mix(geometry.indices.data(), geometry.indices.size() * sizeof(int32_t));
    mix(geometry.areas.data(), geometry.areas.size());
    // Uses the effective cell size, so a voxelSize of 0 and the same size given explicitly match.
    // The values are gathered in arrays to keep struct padding out of the hash.
    const float values[] = {settings.agentRadius, settings.agentHeight, settings.agentClimb,
                            settings.agentSlope,  settings.cellSize(),  settings.minRegionArea};
    mix(values, sizeof(values));
    const int32_t integers[] = {settings.agentTypeID, settings.tileSize};
    mix(integers, sizeof(integers));
    return hash;
}

}  // namespace engine
