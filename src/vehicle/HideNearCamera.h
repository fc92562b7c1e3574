// Hides its object's renderer while the main camera is within `Radius` of it: the rider's helmet,
// which the first-person view looks out of, would otherwise fill the screen.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Renderer;
}

class HideNearCamera : public engine::Component {
public:
    float Radius = 0.3f;  // metres from the object's origin

protected:
    void Awake() override;
    void LateUpdate() override;
    // After the camera has taken this frame's place.
    int ExecutionOrder() const override { return 6000; }

private:
    engine::Handle<engine::Renderer> renderer_;
};
