// The riding view of TOWNSCAPE in a real 1280x720 window, drawn by whatever GL the machine has
// (llvmpipe under Xvfb here): the whole city world as the scene builds it, a camera at riding
// height behind the spawn point that moves along the avenue, and one case per quality level. The
// counters give the draw calls (shadow passes included), the instances drawn and the CPU cost of
// culling and submission alone, and "workMs" the CPU time of all the process's threads per frame
// (the software rasteriser's too), which holds still when other work shares the machine.
//
// With DRIVORA_BENCH_FRAMES=DIR set, the last frame of each case is written to DIR/city-LEVEL.png.
// With DRIVORA_BENCH_UNMERGED set, the city is drawn by a renderer per surface and chunk instead of
// its chunked renderers (the same pixels, for comparison).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/WindowHost.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

namespace {

using engine::Vector3;

struct RidingView {
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    std::unique_ptr<engine::WindowHost> host;
    engine::Camera* camera = nullptr;
    Vector3 start, forward;
    std::string error;

    RidingView() {
        engine::Log::SetQuiet(true);
        engine::WindowHost::Options options;
        options.width = 1280;
        options.height = 720;
        options.vsync = false;
        host = engine::WindowHost::Create(runtime, options, &error);
        if (!host) return;
        CityMap city;
        if (!CityMapLoader::Load(0, city, error)) {
            host.reset();
            return;
        }
        const WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
        engine::GameObject* root = engine::GameObject::Create("Map_Townscape");
        engine::GameObject* props = engine::GameObject::Create("Frozen Props", &root->transform());
        CityWorldBuilder::Settings settings;
        settings.buildNavMesh = false;
        settings.mergeChunkRenderers = std::getenv("DRIVORA_BENCH_UNMERGED") == nullptr;
        CityWorldBuilder::Build(city, root->transform(), props->transform(), layers, settings);

        const float yaw = city.spawn.yaw * engine::Mathf::Deg2Rad;
        forward = {std::sin(yaw), 0, std::cos(yaw)};
        start = Vector3{city.spawn.position.x, city.spawn.position.y, city.spawn.position.z};
        engine::GameObject* eye = engine::GameObject::Create("Main Camera");
        eye->tag = "MainCamera";
        camera = eye->AddComponent<engine::Camera>();
        camera->farClipPlane = 900;
        std::array<float, engine::Layers::Count> distances{};
        distances[size_t(engine::Layers::NameToLayer("Props"))] = 200;
        distances[size_t(engine::Layers::NameToLayer("Details"))] = 150;
        camera->SetLayerCullDistances(distances);
        Place(0);
    }

    // The third-person riding camera: behind and above the rider, looking a little down the road.
    void Place(float travelled) {
        const Vector3 bike = start + forward * travelled;
        camera->transform().SetPosition(bike - forward * 4.5f + Vector3{0, 2.1f, 0});
        camera->transform().SetRotation(engine::Quaternion::LookRotation(forward * 10 - Vector3{0, 1.2f, 0}));
    }
};

// CPU time of every thread of the process (the software rasteriser's included): what a frame costs
// the machine, whatever else shares it.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Made once for all cases and left standing at exit: the window and its GL context go with the
// process, not with static destructors that would run after SDL has shut down.
RidingView& View() {
    static RidingView* view = new RidingView;
    return *view;
}

void RideAtQuality(benchmark::State& state, engine::RenderQuality::Level level) {
    RidingView& view = View();
    if (!view.host) {
        state.SkipWithError(view.error.c_str());
        return;
    }
    engine::RenderQuality::Set(level);
    float travelled = 0;
    double submitSeconds = 0;
    const double workBefore = ProcessCpuSeconds();
    std::array<engine::Color32, 1> pixel{};
    for (auto _ : state) {
        travelled = std::fmod(travelled + 0.6f, 120.0f);
        view.Place(travelled);
        view.runtime.Frame(1.0f / 30);
        // Reading a pixel waits for the frame to be finished, as showing it would.
        view.host->renderer().ReadFrame(0, 0, 1, 1, pixel);
        submitSeconds += view.host->renderer().lastFrameStats().cpuSeconds;
    }
    const double work = ProcessCpuSeconds() - workBefore;
    const auto& stats = view.host->renderer().lastFrameStats();
    state.counters["workMs"] = work * 1000 / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = stats.drawCalls + stats.shadowDrawCalls;
    state.counters["shadowDrawCalls"] = stats.shadowDrawCalls;
    state.counters["triangles"] = double(stats.triangles);
    state.counters["cpuMs"] = submitSeconds * 1000 / double(state.iterations());
    if (const char* dir = std::getenv("DRIVORA_BENCH_FRAMES")) {
        view.host->SaveScreenshot(std::string(dir) + "/city-" + engine::RenderQuality::Name(level) + ".png");
    }
}

void Low(benchmark::State& state) {
    RideAtQuality(state, engine::RenderQuality::Level::Low);
}
void Medium(benchmark::State& state) {
    RideAtQuality(state, engine::RenderQuality::Level::Medium);
}
void High(benchmark::State& state) {
    RideAtQuality(state, engine::RenderQuality::Level::High);
}

}  // namespace

BENCHMARK(Low)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(Medium)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(High)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
