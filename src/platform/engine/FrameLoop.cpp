/*
 * Runs the game frame by frame until the time, the recorded frames, a stop or a quit ends it. Run
 * polls the host, takes a frame length from its own FrameClock, calls the observers on both sides
 * of the runtime's frame, and then presents. The stop flag and status belong to the loop and are
 * never cleared, so a loop once stopped runs no more frames.
 */
#include "platform/engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/FramePacer.h"
#include "platform/engine/Runtime.h"

namespace engine {

// Hands out the length of each next frame: recorded, fixed or measured on the real clock.
class FrameLoop::FrameClock {
public:
    explicit FrameClock(const Options& options) : options_(options), start_(Clock::now()) {}

    // False once the recorded frames have all run.
    bool Next(double& deltaTime) {
        // Recorded times win over a fixed frame time; the real clock is used only when neither is
        // given.
        if (!options_.frameTimes.empty()) return NextRecorded(deltaTime);
        if (options_.frameTime > 0) {
            deltaTime = options_.frameTime;
            return true;
        }
        const double delay = pacer_.DelayBeforeNextFrame(Now(), Application::targetFrameRate());
        if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        // Read again after the sleep, which may overrun, so that the frame length includes the
        // wait.
        const double at = Now();
        pacer_.FrameStarted(at);
        deltaTime = at - previous_;
        previous_ = at;
        return true;
    }

    // Time spent suspended is not a frame's worth of game time.
    void Resumed() { previous_ = Now(); }

private:
    using Clock = std::chrono::steady_clock;

    double Now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    bool NextRecorded(double& deltaTime) {
        const auto& runs = options_.frameTimes;
        // A loop rather than a single test, so runs with a count of zero are skipped. Runs of 2 x
        // 0.02 and 1 x 0.05 give 0.02, 0.02, 0.05 and then false.
        while (run_ < runs.size() && usedOfRun_ >= runs[run_].count) {
            ++run_;
            usedOfRun_ = 0;
        }
        if (run_ >= runs.size()) return false;
        ++usedOfRun_;
        deltaTime = runs[run_].seconds;
        return true;
    }

    // Held by reference, so the options must outlive the clock.
    const Options& options_;
    Clock::time_point start_;
    FramePacer pacer_;
    double previous_ = 0;
    size_t run_ = 0;
    int64_t usedOfRun_ = 0;
};

void FrameLoop::Stop(int status) {
    if (stopped_) return;
    stopped_ = true;
    status_ = status;
}

bool FrameLoop::Finished() const {
    return stopped_ || runtime_.quitRequested();
}

int FrameLoop::Run(Host& host, const Options& options) {
    FrameClock clock(options);
    double elapsed = 0;
    while (!Finished()) {
        host.PollEvents();
        // Polling may itself stop the loop or make the game quit; no further frame starts then.
        if (Finished()) break;
        if (host.isSuspended()) {
            host.WaitForEvents();
            clock.Resumed();
            continue;
        }
        double deltaTime = 0;
        if (!clock.Next(deltaTime)) break;
        // The runtime keeps frame times in single precision; everyone hears the same time.
        deltaTime = static_cast<float>(deltaTime);
        for (Observer* observer : observers_) observer->BeforeFrame(deltaTime);
        runtime_.Frame(static_cast<float>(deltaTime));
        elapsed += deltaTime;
        for (Observer* observer : observers_) observer->AfterFrame();
        // With a limit of 1 and frames of 0.25, the loop ends after the fourth frame, before it is
        // presented.
        if (options.seconds > 0 && elapsed + 1e-9 >= options.seconds) break;
        if (Finished()) break;
        host.Present();
    }
    for (Observer* observer : observers_) observer->LoopEnded();
    runtime_.SendApplicationQuit();
    return status_;
}

}  // namespace engine
