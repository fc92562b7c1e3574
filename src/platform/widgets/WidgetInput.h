// Hands the platform's pointer input to WidgetEvents every frame, early (before game code reads its
// widgets' events): each touch (the mouse with its left button held counts as one), the mouse
// pointer for hovering while no touch is down, and the wheel. One in a game is enough; the overlay
// carries one, and any further one does nothing in a frame already handed over. Losing focus or
// pausing the app ends every touch without clicks.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Vector.h"

namespace engine {

class WidgetInput : public Component {
public:
    int ExecutionOrder() const override { return -900; }

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

protected:
    void Update() override;
};

}  // namespace engine
