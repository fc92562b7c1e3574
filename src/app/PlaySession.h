// One run of the game as its command line asks: the data directory first, then the script's starting
// state (seed, clock, settings, stored values), the host (a window unless headless), the services and
// the main scene, and then the frame loop with whatever joins it: the input script, the start route,
// the state trace and the recording. Under a seed or a recording the clock is a manual clock that
// starts at the script's clock line (or a fixed date) and moves with unscaled time, so a run replays
// exactly. Links opened during a scripted run are logged, not opened.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/CommandLine.h"
#include "platform/engine/Clock.h"
#include "platform/engine/FrameLoop.h"
#include "platform/input/InputScript.h"

namespace engine {
class ScriptPlayer;
}

namespace app {

class PlaySession final : public engine::FrameLoop::Observer {
public:
    // Where a seeded run's clock starts unless the script says otherwise.
    static constexpr engine::DateTime kSeededClockStart{2026, 1, 1, 12, 0, 0};

    explicit PlaySession(CommandLine options) : options_(std::move(options)) {}
    ~PlaySession() override;

    // Joins `observer` to the frame loop of the run, after the session's own (benchmarks, tools).
    void AddObserver(engine::FrameLoop::Observer& observer) { extraObservers_.push_back(&observer); }
    // Runs the game; answers the exit status (see CommandLine::PrintUsage).
    int Run();

    // FrameLoop::Observer: moves the manual clock on, ends a headless scripted run when its script
    // and route are done, and headless, logs each screen the game reaches.
    void BeforeFrame(double deltaTime) override;
    void AfterFrame() override;

    // An output file of the run (the trace, the recording), closed when it goes.
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

private:
    // Everything before the runtime: the data directory, the script, the output files, the seed and
    // the clock, the script's starting state. 0, or the exit status to stop with.
    int Prepare(engine::InputScript& script, File& recording, File& trace);
    // One seeded random source, fixed deliveries of threads' answers and the manual clock.
    void StartReplayableRun();

    CommandLine options_;
    std::optional<uint64_t> seed_;
    std::optional<engine::InputScript::ClockStart> clockStart_;
    std::vector<engine::InputScript::StoredValue> storedAtStart_;
    engine::ManualClock clock_;
    bool manualClock_ = false;
    // Set when the run ends with its script.
    engine::FrameLoop* loop_ = nullptr;
    const engine::ScriptPlayer* player_ = nullptr;
    const StartRoute* route_ = nullptr;
    std::vector<engine::FrameLoop::Observer*> extraObservers_;
    // Headless, the log says which screen the game reached, one line per change.
    bool narrateScreens_ = false;
    int lastScreen_ = -1;
};

}  // namespace app
