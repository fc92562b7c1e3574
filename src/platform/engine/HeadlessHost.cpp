/*
 * Runs frames without a window, on simulated or real time, until the time is up or the game quits.
 * Both branches end in the same quit notification, which is sent even if no frame ran.
 */
#include "platform/engine/HeadlessHost.h"

#include <chrono>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/FramePacer.h"
#include "platform/engine/Runtime.h"

namespace engine {

void RunHeadless(Runtime& runtime, const HeadlessRunOptions& options) {
    if (options.frameTime > 0) {
        double elapsed = 0;
        // The tolerance absorbs rounding: ten additions of 0.1 fall just short of 1, and without
        // it a limit of 1 would run an eleventh frame.
        while (elapsed + 1e-9 < options.seconds && !runtime.quitRequested()) {
            runtime.Frame(static_cast<float>(options.frameTime));
            elapsed += options.frameTime;
        }
    } else {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        FramePacer pacer;
        double previous = 0;
        while (seconds() < options.seconds && !runtime.quitRequested()) {
            const double delay = pacer.DelayBeforeNextFrame(seconds(), Application::targetFrameRate());
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            // Taken after the sleep, so the pacer and the frame length both use the actual start.
            const double now = seconds();
            pacer.FrameStarted(now);
            runtime.Frame(static_cast<float>(now - previous));
            previous = now;
        }
    }
    runtime.SendApplicationQuit();
}

}  // namespace engine
