// One finger on the screen (or the mouse with its left button held), as the game reads it in a frame.
#pragma once

#include "platform/engine/Vector.h"

namespace engine {

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };

    int fingerId = 0;       // the smallest id not held by another touch; kept until the touch ends
    Vector2 position;       // pixels from the bottom left
    Vector2 rawPosition;    // where the touch began
    Vector2 deltaPosition;  // moved since the previous frame
    float deltaTime = 0;    // seconds since the touch last moved (or began)
    int tapCount = 1;       // quick taps in the same place count up
    Phase phase = Phase::Began;
};

}  // namespace engine
