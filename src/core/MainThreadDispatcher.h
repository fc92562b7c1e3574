// The one meeting point of threads in the game: any thread enqueues, the main thread runs the queue
// once per frame. The lock is re-entrant and held for the whole drain, so an action may enqueue more
// work on the main thread (it runs in the same drain) while other threads wait for the next frame.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"

class MainThreadDispatcher : public engine::Component {
public:
    static inline MainThreadDispatcher* instance = nullptr;

    // Starts the (not yet started) sequence on the dispatcher object in the next drain.
    void Enqueue(engine::Sequence sequence);
    // Runs the action on the main thread in the next drain, in enqueue order.
    void Enqueue(std::function<void()> action);

    // Wraps an action as a one-step sequence: runs it, waits a frame, ends.
    static engine::Sequence ActionWrapper(std::function<void()> action);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static std::recursive_mutex& QueueLock();
    static std::deque<std::function<void(MainThreadDispatcher&)>>& executionQueue();
};
