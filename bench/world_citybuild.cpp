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

void BuildCity(benchmark::State& state, const CityWorldBuilder::Settings& settings) {
    const CityMap* city = City(state);
    if (!city) return;
    CityWorldBuilder::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<engine::Runtime>();
        auto physics = std::make_unique<engine::PhysicsWorld>();
        auto navigation = std::make_unique<engine::NavigationWorld>();
        const WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
        engine::GameObject* root = engine::GameObject::Create("Map_Ruvirur");
        engine::GameObject* props = engine::GameObject::Create("Frozen Props", &root->transform());
        state.ResumeTiming();

        result = CityWorldBuilder::Build(*city, root->transform(), props->transform(), layers, settings);

        state.PauseTiming();
        navigation.reset();
        physics.reset();
        runtime.reset();
        state.ResumeTiming();
    }
    state.counters["renderers"] = result.renderers;
    state.counters["colliders"] = result.meshColliders;
    state.counters["triangles"] = result.renderTriangles;
    state.counters["props"] = static_cast<double>(result.props.size());
}

void EverythingNavigationFromScratch(benchmark::State& state) {
    BuildCity(state, {});
}

void EverythingNavigationFromCache(benchmark::State& state) {
    CityWorldBuilder::Settings settings;
    settings.navCachePath = (std::filesystem::temp_directory_path() / "drivora_bench_map1.navmesh").string();
    std::filesystem::remove(settings.navCachePath);
    BuildCity(state, settings);  // the first round writes the cache, the others read it
    std::filesystem::remove(settings.navCachePath);
}

void GeometryOnly(benchmark::State& state) {
    CityWorldBuilder::Settings settings;
    settings.buildNavMesh = false;
    BuildCity(state, settings);
}

}  // namespace

BENCHMARK(EverythingNavigationFromScratch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EverythingNavigationFromCache)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(GeometryOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
