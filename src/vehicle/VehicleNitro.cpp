/*
 * Update handles the single press, since a key-down lasts one frame, and FixedUpdate the held key,
 * in step with physics; both pass the same speed gate.
 */
#include "vehicle/VehicleNitro.h"

#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

void VehicleNitro::OnEnable() {
    m_rigidbody = GetComponent<engine::Rigidbody>();
}

// False without a body, so callers may dereference it. Tested before the push: 49 plus 10 may
// reach 59.
bool VehicleNitro::BelowMaxVelocity() const {
    return m_rigidbody && m_rigidbody->velocity().magnitude() < maxVelocity;
}

void VehicleNitro::Update() {
    if (mode != Mode::Impulse || !engine::Input::GetKeyDown(key) || !BelowMaxVelocity()) return;
    m_rigidbody->AddRelativeForce(engine::Vector3::forward * value,
                                  engine::Rigidbody::ForceMode::VelocityChange);
}

void VehicleNitro::FixedUpdate() {
    if (mode != Mode::Acceleration || !engine::Input::GetKey(key) || !BelowMaxVelocity()) return;
    m_rigidbody->AddRelativeForce(engine::Vector3::forward * value,
                                  engine::Rigidbody::ForceMode::Acceleration);
}
