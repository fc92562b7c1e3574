// Frame pacing: how long to wait before the next frame so that the frame rate never exceeds the
// application's target, whatever the display's vsync does.
#pragma once

namespace engine {

class FramePacer {
public:
    // Seconds to wait at time `now` (seconds on any steady clock) before starting the next frame.
    // A target of 0 or less means "as fast as possible".
    double DelayBeforeNextFrame(double now, int targetFrameRate) const;
    // Marks the start of a frame at `now`.
    void FrameStarted(double now);

private:
    double lastFrameStart_ = -1;
};

}  // namespace engine
