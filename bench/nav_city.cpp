// Navigation over a city-sized road network (2000 x 2000 m, roads 12 m wide every 100 m): building
// the mesh for a car-sized agent, loading it from the cache, and the two queries the flee paths use.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "physics_road_grid.h"
#include "platform/engine/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavigationWorld.h"

using namespace engine;

namespace {

NavMeshGeometry Roads() {
    bench::RoadGrid grid;
    NavMeshGeometry geometry;
    geometry.vertices = std::move(grid.vertices);
    geometry.indices = std::move(grid.indices);
    // One area entry per triangle, which is three indices: 6 indices give 2 entries. The count is
    // read from the geometry's own indices, so it must follow the move above.
    geometry.areas.assign(geometry.indices.size() / 3, 3);
    return geometry;
}

// Shared by the build, cache and query benchmarks, so a change here shifts all their figures. The
// radius of 1 spans two voxels of 0.5.
NavMeshBuildSettings Car() {
    NavMeshBuildSettings settings;
    settings.agentRadius = 1;
    settings.agentHeight = 2;
    settings.voxelSize = 0.5f;
    settings.tileSize = 128;
    return settings;
}

void BM_NavMeshBuildCity(benchmark::State& state) {
    Log::SetQuiet(true);
    const NavMeshGeometry geometry = Roads();
    int polygons = 0;
    for (auto _ : state) {
        // The road geometry is made before the loop, so only the build, and freeing its result, is
        // timed.
        auto data = NavMeshBuilder::Build(geometry, Car(), static_cast<int>(state.range(0)));
        polygons = data->polygonCount();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildCity)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NavMeshLoadCityFromCache(benchmark::State& state) {
    Log::SetQuiet(true);
    const std::string path = (std::filesystem::temp_directory_path() / "bench-city.nav").string();
    // Run before the loop so that the file exists for every timed load.
    NavMeshBuilder::BuildCached(Roads(), Car(), path);
    for (auto _ : state) benchmark::DoNotOptimize(NavMeshData::Load(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_NavMeshLoadCityFromCache)->Unit(benchmark::kMillisecond);

// Construction registers a freshly built mesh while `world` is alive, so a benchmark must keep
// this object for as long as it queries.
struct Queries {
    NavigationWorld world;
    std::vector<Vector3> points;
    Queries() {
        Log::SetQuiet(true);
        NavMesh::AddNavMeshData(NavMeshBuilder::Build(Roads(), Car()));
        // The fixed seed gives both query benchmarks the same points.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> along(-1000, 1000);
        // Both ends are inclusive: 21 road lines, 100 m apart, span the 2000 m. The position along
        // a road is shifted from -1000..1000 to 0..2000 below.
        std::uniform_int_distribution<int> line(0, 20);
        for (int i = 0; i < 1000; ++i)
            points.push_back(bench::RoadGrid::OnRoad(line(random), along(random) + 1000, 1));
    }
};

void BM_NavSamplePosition1000(benchmark::State& state) {
    Queries queries;
    NavMesh::Hit hit;
    // Adds 1 per hit; handing the sum to DoNotOptimize keeps the query results in use.
    int found = 0;
    for (auto _ : state) {
        for (const Vector3& point : queries.points)
            found += NavMesh::SamplePosition(point, hit, 5, NavMesh::AllAreas);
    }
    benchmark::DoNotOptimize(found);
}
// One iteration makes 1000 queries, so a reading of 1 ms means 1 us per query.
BENCHMARK(BM_NavSamplePosition1000)->Unit(benchmark::kMillisecond);

// Unlike the sampling query, this one is given no search distance.
void BM_NavFindClosestEdge1000(benchmark::State& state) {
    Queries queries;
    NavMesh::Hit hit;
    int found = 0;
    for (auto _ : state) {
        for (const Vector3& point : queries.points)
            found += NavMesh::FindClosestEdge(point, hit, NavMesh::AllAreas);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NavFindClosestEdge1000)->Unit(benchmark::kMillisecond);

}  // namespace
