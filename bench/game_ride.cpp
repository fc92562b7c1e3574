// The whole game, headless, as a player plays it: --start map:0 walks the menus into the first city,
// then a script plays for 20 s at 60 frames a second: bench/scripts/ride.txt rides (BM_GameRide),
// bench/scripts/rest.txt stands still with the traffic switched off (BM_GameAtRest). Every frame in
// the city is sampled by phase of the frame loop (engine::FrameProfile). Reported per phase: the
// median and the 99th percentile of the game work per frame, in microseconds; for the total also the
// slowest frame after the first second in the city (warm-up), and the draw calls per frame (camera
// passes and shadow map, at the quality a headless run draws with). The benchmark's time is the
// median total per frame. The figures are those of the last of the three runs, which finds the navigation
// cache of the first.
//
// Run it on one core: taskset -c 2 build/release/bench/bench_game_ride
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlaySession.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/FrameProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/render/RenderSystem.h"
#include "ui/ScreenManager.h"

namespace {

constexpr int kWarmUpFrames = 60;

// Keeps the work of every frame spent in the city.
class RideSampler final : public engine::FrameLoop::Observer {
public:
    RideSampler() { samples.reserve(2000); }

    void AfterFrame() override {
        if (!ScreenManager::instance ||
            ScreenManager::instance->activeScreen != ScreenManager::ScreenType::Ingame)
            return;
        samples.push_back(engine::FrameProfile::lastFrame());
        if (const engine::RenderSystem* renderer = engine::RenderSystem::Current()) {
            const auto& stats = renderer->lastFrameStats();
            drawCalls.push_back(stats.drawCalls + stats.shadowDrawCalls);
        }
    }

    std::vector<engine::FrameSample> samples;
    std::vector<int64_t> drawCalls;  // camera passes and shadow map
};

// Clears the saves and settings of the last ride but keeps the navigation caches, so that only the
// first ride shares its core with building the city's navigation mesh (as a first launch does).
void ClearSaves(const std::filesystem::path& data) {
    if (!std::filesystem::exists(data)) return;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (!entry.path().filename().string().starts_with("navmesh-"))
            std::filesystem::remove_all(entry.path());
    }
}

double Microseconds(int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1000.0;
}

// The q-quantile (0..1) of `values`, which it sorts.
int64_t Quantile(std::vector<int64_t>& values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void PlayScript(benchmark::State& state, const char* script) {
    engine::Log::SetQuiet(true);
    const auto data = std::filesystem::temp_directory_path() / "drivora-bench-ride";
    std::vector<engine::FrameSample> samples;
    std::vector<int64_t> drawCalls;
    std::filesystem::remove_all(data);
    for (auto _ : state) {
        ClearSaves(data);
        app::CommandLine options;
        options.headless = true;
        options.frameTime = 1.0 / 60;
        options.seed = 1;
        options.start = app::StartRoute::Destination{app::StartRoute::Place::Map, 0};
        options.inputPath = std::string(DRIVORA_BENCH_DIR "/scripts/") + script;
        options.dataDirectory = data.string();
        RideSampler sampler;
        int status = 0;
        {
            app::PlaySession session(options);
            session.AddObserver(sampler);
            status = session.Run();
        }
        engine::Settings::ResetForTests();  // a script's settings end with its run
        if (status != 0) {
            state.SkipWithError("the scripted run did not play to its end");
            return;
        }
        samples = std::move(sampler.samples);
        drawCalls = std::move(sampler.drawCalls);
        std::vector<int64_t> totals;
        for (const auto& sample : samples) totals.push_back(sample.total());
        state.SetIterationTime(static_cast<double>(Quantile(totals, 0.5)) / 1e9);
    }
    std::filesystem::remove_all(data);

    std::vector<int64_t> values;
    auto report = [&](const std::string& name, auto pick) {
        values.clear();
        for (const auto& sample : samples) values.push_back(pick(sample));
        state.counters[name + "_p50_us"] = Microseconds(Quantile(values, 0.5));
        state.counters[name + "_p99_us"] = Microseconds(Quantile(values, 0.99));
    };
    report("total", [](const engine::FrameSample& s) { return s.total(); });
    for (size_t phase = 0; phase < engine::FrameProfile::kPhases; ++phase) {
        const auto which = static_cast<engine::FramePhase>(phase);
        report(std::string(engine::FrameProfile::Name(which)),
               [which](const engine::FrameSample& s) { return s[which]; });
    }
    int64_t slowest = 0;
    for (size_t i = kWarmUpFrames; i < samples.size(); ++i) slowest = std::max(slowest, samples[i].total());
    state.counters["total_max_after_warmup_us"] = Microseconds(slowest);
    state.counters["frames"] = static_cast<double>(samples.size());
    state.counters["draws_p50"] = static_cast<double>(Quantile(drawCalls, 0.5));
    state.counters["draws_max"] = static_cast<double>(Quantile(drawCalls, 1.0));
}
void BM_GameRide(benchmark::State& state) {
    PlayScript(state, "ride.txt");
}
BENCHMARK(BM_GameRide)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_GameAtRest(benchmark::State& state) {
    PlayScript(state, "rest.txt");
}
BENCHMARK(BM_GameAtRest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace
