/*
 * Remembers when the last frame started and works out how much of its period is left.
 */
#include "platform/engine/FramePacer.h"

#include <algorithm>

namespace engine {

double FramePacer::DelayBeforeNextFrame(double now, int targetFrameRate) const {
    if (targetFrameRate <= 0 || lastFrameStart_ < 0) return 0;
    // At 50 frames a second the period is 0.02, so a frame begun at 2.000 leaves 0.015 at 2.005.
    const double period = 1.0 / targetFrameRate;
    return std::max(0.0, lastFrameStart_ + period - now);
}

void FramePacer::FrameStarted(double now) {
    lastFrameStart_ = now;
}

}  // namespace engine
