// The state trace: one JSON line every `every` frames, and one at the end of any frame in which a key
// that marks changes (the screen, a popup) changed. A line holds, in this order: "t" (unscaled
// time), "game_t" (scaled time), "frame", the registered TraceKeys in their order, and "work_us": the
// frame's game work in whole microseconds per phase of the frame loop, the phases summing to "total".
// It joins the frame loop as an observer; writing allocates nothing once its buffers have grown.
#pragma once

#include <cstdio>
#include <string>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/TraceLine.h"

namespace engine {

class StateTrace final : public FrameLoop::Observer {
public:
    static constexpr int kDefaultEvery = 30;

    // Writes to `file` (not owned; flushed when the loop ends; nullptr writes nowhere). `every` < 1
    // counts as 1.
    StateTrace(std::FILE* file, int every);

    // Builds the line of the frame just run (also for tests and the benchmark, without a file).
    const std::string& LineOfThisFrame();

    // FrameLoop::Observer
    void AfterFrame() override;
    void LoopEnded() override;

private:
    // Whether the keys that mark changes have other values than at the last call.
    bool WatchedKeysChanged();

    std::FILE* file_;
    int every_;
    TraceLine line_;
    TraceLine watched_;
    std::string lastWatched_;
    bool first_ = true;
};

}  // namespace engine
