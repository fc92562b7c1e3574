// Timed sequences: multi-frame work written as C++20 coroutines owned by a component.
//
//   engine::Sequence Door::Open() {
//       co_await engine::Seconds(0.5f);      // game time: stops while the game is paused
//       co_await Slide();                     // runs another sequence to its end
//       co_await engine::Until([&] { return closed; });
//   }
//   StartSequence(Open());                    // runs at once up to the first wait
//
// Sequences are lazy until started; a sequence may be created on any thread and started on the main
// thread (the dispatcher does that). Deactivating or destroying the owner's object stops them.
// Asynchronous answers (an HTTP response, an SDK callback) are awaited with Until on the state the
// answer sets once it has reached the main thread, so nothing blocks while waiting.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

class Component;

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, FixedStep, ScaledSeconds, RealSeconds, Until };

struct SequenceTask;
// The task being resumed right now (main thread only); awaiters record their wait in it.
SequenceTask* CurrentTask();
void RecordWait(WaitKind kind, double seconds, std::coroutine_handle<> top);
void RecordPredicate(bool (*predicate)(void*), void* state, std::coroutine_handle<> top);
void SetTop(std::coroutine_handle<> top);
void FinishTask();
void FailTask();

}  // namespace detail

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;  // the sequence awaiting this one, if any

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept;
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Sequence() { Destroy(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsDone() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

private:
    explicit Sequence(Handle handle) : handle_(handle) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// `co_await Other()` inside a sequence starts Other at once and resumes the caller when it ends.
struct ChildSequenceAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return child.IsDone(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const noexcept {}
};
inline ChildSequenceAwaiter operator co_await(Sequence&& child) noexcept {
    return ChildSequenceAwaiter{std::move(child)};
}

// A running sequence held by its starter; reads as not running once it ended or was stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::weak_ptr<detail::SequenceTask> task) : task_(std::move(task)) {}
    bool IsRunning() const;
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    std::weak_ptr<detail::SequenceTask> task_;
};

// ---- waits -------------------------------------------------------------------------------------

struct TimedWait {
    detail::WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> top) const noexcept { detail::RecordWait(kind, seconds, top); }
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after Update.
inline TimedWait NextFrame() {
    return {detail::WaitKind::NextFrame};
}
// Resumes after this frame has been rendered.
inline TimedWait EndOfFrame() {
    return {detail::WaitKind::EndOfFrame};
}
// Resumes after the next physics step.
inline TimedWait FixedStep() {
    return {detail::WaitKind::FixedStep};
}
// Game time: does not advance while the time scale is 0.
inline TimedWait Seconds(float seconds) {
    return {detail::WaitKind::ScaledSeconds, seconds};
}
// Real time: goes on while the game is paused.
inline TimedWait RealSeconds(float seconds) {
    return {detail::WaitKind::RealSeconds, seconds};
}

// Resumes once `predicate()` is true, checked once per frame after Update; at once if already true.
template <typename Predicate>
struct UntilWait {
    Predicate predicate;
    bool await_ready() { return predicate(); }
    void await_suspend(std::coroutine_handle<> top) {
        detail::RecordPredicate([](void* state) { return (*static_cast<Predicate*>(state))(); }, &predicate,
                                top);
    }
    void await_resume() const noexcept {}
};
template <typename Predicate>
UntilWait<Predicate> Until(Predicate predicate) {
    return UntilWait<Predicate>{std::move(predicate)};
}

}  // namespace engine
