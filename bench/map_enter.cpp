// The frames around entering and leaving the cities, headless, as a returning player goes: from the
// garage into TOWNSCAPE, back to the garage, then into RUVIRUR CITY (each city built the first time it
// is entered), with the frame loop paced to 60 frames a real second as on a device, so that the
// worker threads (the city's geometry, the road navigation) get the real time they would get there.
// Each frame's game work is taken by phase (engine::FrameProfile).
//
// Reported per city, in microseconds: the slowest frame from the tap on the city until two seconds in
// it (`mapN_enter_max_us`), the slowest of its first ten in-game frames (`mapN_first_frames_max_us`),
// the slowest frame from the tap on the garage until a second later (`mapN_leave_max_us`), and how
// long the loading screen stood (`mapN_loading_ms`). The benchmark's time is the slowest of them all.
// A first run builds the navigation caches; the figures are those of the second run, as a player who
// has played before finds them.
//
// Run it on two cores (the game and one worker): taskset -c 2,3 build/release/bench/bench_map_enter
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlaySession.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/FrameProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "ui/ScreenManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Screen = ScreenManager::ScreenType;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kGarageSeconds = 1.0;  // in the garage before each tap on a city
constexpr double kCitySeconds = 2.0;    // in each city before the tap on the garage
constexpr double kLeaveSeconds = 1.0;   // frames counted after leaving
constexpr int kFirstFrames = 10;

struct CityFigures {
    int64_t enterMax = 0, firstFramesMax = 0, leaveMax = 0;
    double loadingSeconds = 0;
};

// Drives the run (garage, map 0, garage, map 1) and keeps the figures; paces each frame to a real
// sixtieth of a second.
class MapTour final : public engine::FrameLoop::Observer {
public:
    void BeforeFrame(double) override { frameStart_ = Clock::now(); }

    void AfterFrame() override {
        Pace();
        ScreenManager* screens = ScreenManager::instance;
        GameManager* game = GameManager::Instance;
        if (!screens || !game) return;
        const double now = engine::Time::unscaledTime();
        const int64_t work = engine::FrameProfile::lastFrame().total();
        const Screen screen = screens->activeScreen;
        switch (step_) {
            case Step::ToGarage:
                if (screen == Screen::BikeSelect) Next(now);
                break;
            case Step::InGarage:
                if (now - since_ < kGarageSeconds) break;
                // A returning player: the controls chosen, the second city bought.
                if (SaveDataManager* save = SaveDataManager::Instance) {
                    save->PlayerAnalytics.HasSelectedControls = true;
                    save->PlayerAnalytics.isMap2Owned = true;
                }
                game->EnterGame(map_);
                Next(now);
                break;
            case Step::Entering:
                Count(figures_[map_].enterMax, work);
                if (screen == Screen::Ingame) {
                    figures_[map_].loadingSeconds = now - since_;
                    Next(now);
                }
                break;
            case Step::InCity:
                Count(figures_[map_].enterMax, work);
                if (++framesInCity_ <= kFirstFrames) Count(figures_[map_].firstFramesMax, work);
                if (now - since_ < kCitySeconds) break;
                game->GoGarage();
                Next(now);
                break;
            case Step::Leaving:
                Count(figures_[map_].leaveMax, work);
                if (now - since_ < kLeaveSeconds) break;
                if (++map_ == 2) {
                    done_ = true;
                    return;
                }
                step_ = Step::InGarage;
                since_ = now;
                framesInCity_ = 0;
                break;
        }
    }

    bool done() const { return done_; }
    const CityFigures& figures(int map) const { return figures_[map]; }

private:
    enum class Step { ToGarage, InGarage, Entering, InCity, Leaving };

    void Next(double now) {
        step_ = static_cast<Step>(static_cast<int>(step_) + 1);
        since_ = now;
    }
    static void Count(int64_t& slowest, int64_t work) { slowest = std::max(slowest, work); }
    void Pace() const {
        std::this_thread::sleep_until(frameStart_ + std::chrono::duration<double>(kFrameSeconds));
    }

    Step step_ = Step::ToGarage;
    int map_ = 0;
    double since_ = 0;
    int framesInCity_ = 0;
    bool done_ = false;
    CityFigures figures_[2];
    Clock::time_point frameStart_;
};

void BM_MapEnter(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const auto data = std::filesystem::temp_directory_path() / "drivora-bench-map-enter";
    std::filesystem::remove_all(data);
    CityFigures figures[2];
    for (auto _ : state) {
        // The first tour builds the navigation caches, the second finds them.
        for (int tour = 0; tour < 2; ++tour) {
            if (std::filesystem::exists(data)) {
                for (const auto& entry : std::filesystem::directory_iterator(data)) {
                    if (!entry.path().filename().string().starts_with("navmesh-"))
                        std::filesystem::remove_all(entry.path());
                }
            }
            app::CommandLine options;
            options.headless = true;
            options.frameTime = kFrameSeconds;
            options.seconds = 4 * kGarageSeconds + 2 * (kCitySeconds + kLeaveSeconds) + 6;
            options.dataDirectory = data.string();
            MapTour run;
            app::PlaySession session(options);
            session.AddObserver(run);
            if (session.Run() != 0 || !run.done()) {
                state.SkipWithError("the tour did not reach both cities and come back");
                return;
            }
            for (int map = 0; map < 2; ++map) figures[map] = run.figures(map);
        }
        int64_t slowest = 0;
        for (const CityFigures& city : figures)
            slowest = std::max({slowest, city.enterMax, city.firstFramesMax, city.leaveMax});
        state.SetIterationTime(static_cast<double>(slowest) / 1e9);
    }
    std::filesystem::remove_all(data);
    for (int map = 0; map < 2; ++map) {
        const std::string prefix = "map" + std::to_string(map) + "_";
        state.counters[prefix + "enter_max_us"] = static_cast<double>(figures[map].enterMax) / 1000;
        state.counters[prefix + "first_frames_max_us"] =
            static_cast<double>(figures[map].firstFramesMax) / 1000;
        state.counters[prefix + "leave_max_us"] = static_cast<double>(figures[map].leaveMax) / 1000;
        state.counters[prefix + "loading_ms"] = figures[map].loadingSeconds * 1000;
    }
}
BENCHMARK(BM_MapEnter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
