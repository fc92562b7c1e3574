// Turning a loaded city into the game world: the chunked render and collision geometry, the water
// triggers, the props and the road-only navigation mesh, under an active map root (so every collider
// joins the physics world and the navigation mesh goes into play). The larger city, map 1, is measured;
// loading its file is not part of it (see citygen_load). The three cases: everything with the
// navigation mesh built from scratch, with it read from its cache file, and the geometry alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

namespace {

const CityMap* City(benchmark::State& state) {
    static CityMap city;
    static std::string error;
    static const bool loaded = CityMapLoader::Load(1, city, error);
    if (!loaded) state.SkipWithError(error.c_str());
    return loaded ? &city : nullptr;
}

// A fresh runtime with its physics and navigation worlds and an active map root, as the game has them.
struct World {
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::NavigationWorld navigation;
    WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
    engine::GameObject* root = engine::GameObject::Create("Map_Ruvirur");
    engine::GameObject* props = engine::GameObject::Create("Frozen Props", &root->transform());

    CityWorldBuilder::Result Build(const CityMap& city, const CityWorldBuilder::Settings& settings) {
        return CityWorldBuilder::Build(city, root->transform(), props->transform(), layers, settings);
    }
};

void BuildCity(benchmark::State& state, const CityWorldBuilder::Settings& settings) {
    const CityMap* city = City(state);
    if (!city) return;
    CityWorldBuilder::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();

        result = world->Build(*city, settings);

        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["chunks"] = result.chunkObjects;
    state.counters["renderers"] = result.renderers;
    state.counters["colliders"] = result.meshColliders;
    state.counters["triangles"] = result.renderTriangles;
    state.counters["water"] = result.waterTriggers;
    state.counters["props"] = static_cast<double>(result.props.size());
}

void EverythingNavigationFromScratch(benchmark::State& state) {
    BuildCity(state, {});
}

void EverythingNavigationFromCache(benchmark::State& state) {
    CityWorldBuilder::Settings settings;
    settings.navCachePath = (std::filesystem::temp_directory_path() / "drivora_bench_map1.navmesh").string();
    if (const CityMap* city = City(state)) World().Build(*city, settings);  // writes the cache
    BuildCity(state, settings);
    std::filesystem::remove(settings.navCachePath);
}

void GeometryOnly(benchmark::State& state) {
    CityWorldBuilder::Settings settings;
    settings.buildNavMesh = false;
    BuildCity(state, settings);
}

}  // namespace

BENCHMARK(EverythingNavigationFromScratch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EverythingNavigationFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GeometryOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
