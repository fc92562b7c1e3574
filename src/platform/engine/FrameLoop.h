// The one frame loop of the game, in a window and headless. Each turn: the host handles the platform's
// events, the observers hear that a frame of `deltaTime` seconds is about to run (a script delivers its
// input now, a recording notes the frame time), the runtime runs the frame, the observers look at the
// result (the state trace, a script's checks), and the host presents it.
//
// Frame times come from one of three clocks: the real clock, paced to the application's target frame
// rate; a fixed frame time (tests, simulation, replays); or a list of recorded frame times, after which
// the loop ends. The loop ends when the time is up, the game quits, the window closes or an observer
// stops it with an exit status; OnApplicationQuit is raised at the end. The last frame is not presented,
// so it stays readable for a screenshot.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Runtime;

class FrameLoop {
public:
    // What the loop runs around each frame; the default host (headless) does nothing.
    class Host {
    public:
        virtual ~Host() = default;
        // Handles the platform's events (input, resizing, focus, closing).
        virtual void PollEvents() {}
        // Shows the frame just run.
        virtual void Present() {}
        // A minimised game that may not run in the background stops its frames until it is restored.
        virtual bool isSuspended() const { return false; }
        virtual void WaitForEvents() {}
    };

    // Joins every frame of the loop (scripts, recordings, the state trace).
    class Observer {
    public:
        virtual ~Observer() = default;
        // The next frame will last `deltaTime` unscaled seconds; its input is sampled next.
        virtual void BeforeFrame(double /*deltaTime*/) {}
        // The frame has run and is not presented yet.
        virtual void AfterFrame() {}
        // The loop is over (OnApplicationQuit has not been raised yet).
        virtual void LoopEnded() {}
    };

    // `count` frames of `seconds` each.
    struct FrameRun {
        int64_t count = 0;
        double seconds = 0;
        bool operator==(const FrameRun&) const = default;
    };

    struct Options {
        double seconds = 0;    // stop after this much unscaled time; 0 runs until the game quits
        double frameTime = 0;  // > 0: frames of exactly this length, one after another, without pacing
        std::vector<FrameRun> frameTimes;  // not empty: exactly these frames, then the loop ends
    };

    explicit FrameLoop(Runtime& runtime) : runtime_(runtime) {}
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Observers hear of each frame in the order they were added; they must outlive the run.
    void AddObserver(Observer& observer) { observers_.push_back(&observer); }
    // Ends the run after the current frame with `status`; the first stop wins.
    void Stop(int status);
    bool stopped() const { return stopped_; }

    // Runs until the run ends; answers the status of the observer that stopped it, else 0.
    int Run(Host& host, const Options& options);

private:
    class FrameClock;
    bool Finished() const;

    Runtime& runtime_;
    std::vector<Observer*> observers_;
    bool stopped_ = false;
    int status_ = 0;
};

}  // namespace engine
