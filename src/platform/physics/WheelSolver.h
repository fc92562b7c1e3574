// The equations of the wheel collider (docs/physics.md): ground cast, suspension, wheel spin and the
// tyre's grip, solved for all the wheels of one body together. Module-internal: the world runs it
// for every body with wheels at the start of each step, before Bullet integrates.
#pragma once

namespace engine {

class PhysicsWorld;
class Rigidbody;

class WheelSolver {
public:
    static void Step(Rigidbody& body, float step, const PhysicsWorld& world);
    // Whether the body's driver changed something since its last step that wakes a parked body: a
    // motor torque, or a change of brakes or steering.
    static bool InputsChanged(const Rigidbody& body);
};

}  // namespace engine
