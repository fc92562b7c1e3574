// The pause screen over the first city in a real 2400 x 1080 window, drawn by whatever GL the machine
// has (llvmpipe under Xvfb here): the game as a player reaches it (--start map:0, then Escape), then
// ten seconds on the pause screen. Every pause frame after the first second is sampled: its length
// (frames per second), the CPU time of all the process's threads (the software rasteriser's too,
// which holds still when other work shares the machine), the game work of its render phase, the
// interface's draw calls and quads, and whether the paused world was drawn again or shown from the
// kept image. The benchmark's time is the median frame.
//
// xvfb-run -a -s "-screen 0 2400x1080x24" build/ci/bench/bench_ui_pause
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlaySession.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/FrameProfile.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"
#include "ui/ScreenManager.h"

namespace {

constexpr int kSettleFrames = 30;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct PauseFrame {
    double wallMs, cpuMs, renderMs;
    int uiDrawCalls, uiQuads;
    bool sceneDrawn;
};

// From one BeforeFrame to the next: the frame, its presenting and its pacing.
class PauseSampler final : public engine::FrameLoop::Observer {
public:
    PauseSampler() { frames.reserve(2000); }

    void BeforeFrame(double) override {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ProcessCpuSeconds();
        if (pending_ && ++seen_ > kSettleFrames) {
            pending_->wallMs = std::chrono::duration<double, std::milli>(now - wallStart_).count();
            pending_->cpuMs = (cpu - cpuStart_) * 1e3;
            frames.push_back(*pending_);
        }
        pending_.reset();
        wallStart_ = now;
        cpuStart_ = cpu;
    }

    void AfterFrame() override {
        const engine::RenderSystem* renderer = engine::RenderSystem::Current();
        if (!renderer || !ScreenManager::instance ||
            ScreenManager::instance->activeScreen != ScreenManager::ScreenType::Pause)
            return;
        const engine::FrameSample& work = engine::FrameProfile::lastFrame();
        pending_ = PauseFrame{0,
                              0,
                              double(work[engine::FramePhase::Render]) / 1e6,
                              int(renderer->lastUi().runs().size()),
                              int(renderer->lastUi().quads().size()),
                              !renderer->lastFrame().sceneUnchanged};
    }

    std::vector<PauseFrame> frames;

private:
    std::optional<PauseFrame> pending_;
    int seen_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    double cpuStart_ = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_PauseScreen(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const auto data = std::filesystem::temp_directory_path() / "drivora-bench-pause";
    std::vector<PauseFrame> frames;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        app::CommandLine options;
        options.start = app::StartRoute::Destination{app::StartRoute::Place::Map, 0};
        options.inputPath = DRIVORA_BENCH_DIR "/scripts/pause.txt";
        options.dataDirectory = data.string();
        PauseSampler sampler;
        app::PlaySession session(options);
        session.AddObserver(sampler);
        if (session.Run() != 0 || sampler.frames.empty()) {
            state.SkipWithError("the pause screen was not reached in a window (run it under xvfb-run)");
            return;
        }
        frames = std::move(sampler.frames);
        std::vector<double> wall;
        for (const PauseFrame& f : frames) wall.push_back(f.wallMs);
        state.SetIterationTime(Median(wall) / 1e3);
    }
    std::filesystem::remove_all(data);

    auto median = [&](auto pick) {
        std::vector<double> values;
        for (const PauseFrame& f : frames) values.push_back(pick(f));
        return Median(values);
    };
    const double wallMs = median([](const PauseFrame& f) { return f.wallMs; });
    state.counters["fps"] = wallMs > 0 ? 1e3 / wallMs : 0;
    state.counters["frame_ms"] = wallMs;
    state.counters["cpu_ms"] = median([](const PauseFrame& f) { return f.cpuMs; });
    state.counters["render_ms"] = median([](const PauseFrame& f) { return f.renderMs; });
    state.counters["ui_draw_calls"] = median([](const PauseFrame& f) { return double(f.uiDrawCalls); });
    state.counters["ui_quads"] = median([](const PauseFrame& f) { return double(f.uiQuads); });
    state.counters["scene_drawn"] =
        double(std::count_if(frames.begin(), frames.end(), [](const PauseFrame& f) { return f.sceneDrawn; }));
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_PauseScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
