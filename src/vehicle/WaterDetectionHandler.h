// A generic in-water flag: set while a trigger tagged "Water" overlaps this object (the camera
// carries one to tint the view under water).
#pragma once

#include "platform/engine/Component.h"

class WaterDetectionHandler : public engine::Component {
public:
    bool IsInWater = false;

    void ResetState() { IsInWater = false; }
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
