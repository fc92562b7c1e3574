// Ray and sphere casts against a city-sized road mesh (2000 x 2000 m): 1,000 casts per iteration,
// straight down from random points 10 m up, as the traffic's ground casts and the flee paths do.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "physics_road_grid.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Times downward casts over a road mesh that covers only part of the ground, so hits and misses
// both count. RoadWorld builds the mesh, runs one frame and draws the origins, all before the
// timed loop starts. Each benchmark makes its own world, and the fixed seed gives the ray and
// sphere cases the same points.
struct RoadWorld {
    Runtime runtime;
    PhysicsWorld world;
    std::vector<Vector3> origins;

    RoadWorld() {
        Log::SetQuiet(true);
        bench::RoadGrid grid;
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = std::move(grid.vertices);
        mesh->indices = std::move(grid.indices);
        GameObject::Create("roads")->AddComponent<MeshCollider>()->SetMesh(mesh);
        runtime.Frame(0.02f);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-1000, 1000);
        for (int i = 0; i < 1000; ++i) origins.push_back({coordinate(random), 10, coordinate(random)});
    }
};

void BM_Raycast1000(benchmark::State& state) {
    RoadWorld city;
    // Room for one hit, so a cast adds at most 1 and the share below stays within 0 to 1.
    std::array<RaycastHit, 1> hit;
    int hits = 0;
    for (auto _ : state) {
        for (const Vector3& origin : city.origins) {
            hits += Physics::RaycastNonAlloc(origin, Vector3::down, hit, 30, Physics::AllLayers);
        }
    }
    benchmark::DoNotOptimize(hits);
    // Roads cover 12 m of every 100 m each way, so expect about 1 - 0.88 * 0.88 = 0.23; a share
    // near 0 means the mesh was not in the world.
    state.counters["hit share"] = static_cast<double>(hits) / (1000.0 * state.iterations());
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMillisecond);

void BM_SphereCast1000(benchmark::State& state) {
    RoadWorld city;
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        for (const Vector3& origin : city.origins)
            hits += Physics::SphereCast(origin, 1, Vector3::down, hit, 30);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SphereCast1000)->Unit(benchmark::kMillisecond);

}  // namespace
