// The main camera's water detector: a small trigger on the camera that tells whether the lens is inside
// a water volume (a trigger tagged "Water"), for the underwater overlay.
#pragma once

#include "platform/engine/Component.h"

class MainCameraWaterDetectionHandler : public engine::Component {
public:
    static constexpr const char* WaterTag = "Water";

    bool IsInWater = false;

    void ResetState() { IsInWater = false; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
