// The record of the playable bike: its container, controller, rigid body and camera transforms.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
class Rigidbody;
}
class BikeControl;

struct VehicleData {
    engine::Handle<engine::GameObject> Container;
    engine::Handle< ::BikeControl> BikeControl;
    engine::Handle<engine::Rigidbody> SelfRigidbody;
    engine::Handle<engine::Transform> Camera3rdPersonTransform;
    engine::Handle<engine::Transform> Camera1stPersonTransform;
    float Strength = 1;
};
