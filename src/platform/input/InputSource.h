// Where input comes from: the platform (SDL) or a script (tests). A source is polled once per frame and
// reports what happened since the last poll to the input system's event sink.
#pragma once

#include "platform/input/InputEvents.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputEvents& events) = 0;
    // Runs the controller's rumble motors (0..1) for `seconds`; false when it has none.
    virtual bool Rumble(int /*device*/, float /*lowFrequency*/, float /*highFrequency*/, float /*seconds*/) {
        return false;
    }
    // Whether a real accelerometer reports; without one the input system simulates tilt from keys.
    virtual bool hasAccelerometer() const = 0;
};

}  // namespace engine
