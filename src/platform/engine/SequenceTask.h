// Internal: the scheduler's record of one running timed sequence.
#pragma once

#include <coroutine>
#include <cstdint>

#include "platform/engine/Sequence.h"

namespace engine {
class Component;
}

namespace engine::detail {

struct SequenceTask {
    Sequence root;
    std::coroutine_handle<> top;  // the innermost sequence, resumed when the wait is over
    const Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    uint64_t epoch = 0;  // resume pass during which the wait began; never resumed in that same pass
    double wakeTime = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicateState = nullptr;
    bool running = false;
    bool finished = false;
    bool failed = false;
    bool stopRequested = false;

    // A task stopped while it runs is torn down once it yields.
    void Stop() {
        if (finished) return;
        stopRequested = true;
        if (!running) Release();
    }
    void Release() {
        finished = true;
        root = Sequence();
    }

    static int64_t CurrentFrame();
    static uint64_t CurrentEpoch();
    static double ScaledNow();
    static double UnscaledNow();
};

SequenceTask* SwapCurrentTask(SequenceTask* task);

}  // namespace engine::detail
