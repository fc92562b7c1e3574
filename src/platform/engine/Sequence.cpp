/*
 * Links coroutine suspension to the scheduler's task record. While a task is being resumed,
 * currentTask points at it, and awaiters write there what they wait for and which coroutine to
 * resume. A child sequence becomes the top when awaited and hands control back to its parent at
 * its end; when the root ends, or a sequence fails, the task is marked finished.
 */
#include "platform/engine/Sequence.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/SequenceTask.h"

namespace engine {
namespace detail {
namespace {
SequenceTask* currentTask = nullptr;
}

SequenceTask* CurrentTask() {
    return currentTask;
}
SequenceTask* SwapCurrentTask(SequenceTask* task) {
    return std::exchange(currentTask, task);
}

void SetTop(std::coroutine_handle<> top) {
    if (currentTask) currentTask->top = top;
}

void RecordWait(WaitKind kind, double seconds, std::coroutine_handle<> top) {
    SequenceTask* task = currentTask;
    if (!task) {
        Log::Error("A timed sequence waited outside the sequence scheduler; it will never resume.");
        return;
    }
    task->top = top;
    task->wait = kind;
    task->waitFrame = SequenceTask::CurrentFrame();
    task->epoch = SequenceTask::CurrentEpoch();
    // Seconds(0.5f) begun at scaled time 12 gives a wake time of 12.5.
    task->wakeTime = kind == WaitKind::RealSeconds ? SequenceTask::UnscaledNow() + seconds
                                                   : SequenceTask::ScaledNow() + seconds;
}

void RecordPredicate(bool (*predicate)(void*), void* state, std::coroutine_handle<> top) {
    RecordWait(WaitKind::Until, 0, top);
    if (currentTask) {
        currentTask->predicate = predicate;
        currentTask->predicateState = state;
    }
}

void FinishTask() {
    if (currentTask) currentTask->finished = true;
}

void FailTask() {
    if (currentTask) currentTask->failed = true;
}

}  // namespace detail

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) noexcept {
    detail::SequenceTask* task = detail::CurrentTask();
    std::coroutine_handle<> continuation = finished.promise().continuation;
    // A failed child must not resume its parent, which would carry on as if the child had
    // succeeded; the whole chain ends here instead.
    if (continuation && !(task && task->failed)) {
        detail::SetTop(continuation);
        return continuation;
    }
    detail::FinishTask();
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() const noexcept {
    // Rethrowing recovers the exception's type. The failed flag has to be set before this returns,
    // since final suspension comes next and reads it.
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error("A timed sequence stopped on an exception: {}", error.what());
    } catch (...) {
        Log::Error("A timed sequence stopped on an unknown exception");
    }
    detail::FailTask();
}

std::coroutine_handle<> ChildSequenceAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    // Set before the child runs, as it may end without a single wait and look for its continuation
    // at once.
    child.handle().promise().continuation = parent;
    detail::SetTop(child.handle());
    return child.handle();
}

bool SequenceHandle::IsRunning() const {
    auto task = task_.lock();
    return task && !task->finished && !task->stopRequested;
}

void SequenceHandle::Stop() {
    if (auto task = task_.lock()) task->Stop();
}

}  // namespace engine
