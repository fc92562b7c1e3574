// Holds an object at one fixed world rotation whatever its parent does (placed in the scene, for
// example on a light that must keep pointing down from a leaning bike).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

class KeepUpright : public engine::Component {
public:
    engine::Vector3 KeepRot{0, 180, 90};  // Euler angles
    engine::Quaternion WantedRot;

protected:
    void Awake() override;
    void LateUpdate() override;
};
