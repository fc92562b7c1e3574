#include "core/MainThreadDispatcher.h"

#include <memory>

#include "core/ManagerInstance.h"

std::recursive_mutex& MainThreadDispatcher::QueueLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::deque<std::function<void(MainThreadDispatcher&)>>& MainThreadDispatcher::executionQueue() {
    static std::deque<std::function<void(MainThreadDispatcher&)>> queue;
    return queue;
}

void MainThreadDispatcher::Awake() {
    core::ClaimInstance(instance, this);
}

void MainThreadDispatcher::OnDestroy() {
    if (instance != this) return;
    core::ReleaseInstance(instance, this);
    // What is still queued was meant for the objects of the scene going away with the dispatcher; run
    // against a later scene it would reach objects that no longer exist.
    std::lock_guard lock(QueueLock());
    executionQueue().clear();
}

void MainThreadDispatcher::Enqueue(engine::Sequence sequence) {
    // std::function needs a copyable target; the sequence itself is move-only.
    auto pending = std::make_shared<engine::Sequence>(std::move(sequence));
    std::lock_guard lock(QueueLock());
    // Started on whichever dispatcher drains the queue, so a queued sequence never outlives its owner.
    executionQueue().push_back(
        [pending](MainThreadDispatcher& dispatcher) { dispatcher.StartSequence(std::move(*pending)); });
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    Enqueue(ActionWrapper(std::move(action)));
}

engine::Sequence MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

void MainThreadDispatcher::Update() {
    std::lock_guard lock(QueueLock());
    auto& queue = executionQueue();
    while (!queue.empty()) {
        auto next = std::move(queue.front());
        queue.pop_front();
        next(*this);
    }
}
