// An AI car's tuning: template data with the constructor defaults the driving model expects.
#pragma once

#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector.h"

namespace engine {
class WheelCollider;
}

class AICarVehicleConfig {
public:
    std::vector<engine::Handle<engine::Transform>>
        WheelTransforms;                                      // visual wheels; the first one or two steer
    std::vector<engine::Vector3> FrontWheelsInitalRotations;  // local Euler angles captured at set-up
    std::vector<engine::Vector3> RearWheelsInitialRotations;
    std::vector<engine::Handle<engine::WheelCollider>> FrontWheels;
    std::vector<engine::Handle<engine::WheelCollider>> RearWheels;

    engine::Vector3 CenterOfMass;  // added to the rigid body's centre of mass at set-up
    float ForwardStiffness = 0;    // friction stiffness before the division by Slip
    float SidewaysStiffness = 0;
    float RigidbodyDrag = 0.05f;
    float DamageTaken = 0;

    float MaxSteer = 20;  // degrees
    float MaxSpeed = 80;  // miles per hour
    float SpeedPercentLimitSteer = 0.7f;
    float MaxSteerLimit = 0.9f;

    float Slip = 1;            // grip divisor of the rear wheels
    float Drag = 1;            // multiplier of RigidbodyDrag that relaxes back to 1
    float ForceAmount = 5500;  // drive and brake torque scale
};
