/*
 * Evaluates tyre grip from slip and reports a wheel's speed, ground contact and visual pose. The
 * spin, extension and contact it reads are written by WheelSolver::Step, so the getters do no
 * casting of their own. Disabling the wheel drops the contact but leaves its spin and extension.
 */
#include "platform/physics/WheelCollider.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "platform/engine/GameObject.h"

namespace engine {

float WheelCollider::FrictionCurve::Evaluate(float slip) const {
    const float s = Mathf::Abs(slip);
    // The floor keeps the division below finite when extremumSlip is zero or negative.
    const float extremum = Mathf::Max(extremumSlip, 1e-6f);
    float value = asymptoteValue;
    if (s <= extremum) {
        // Rises with slope 1.5 * value / slip at the origin and arrives flat at the extremum.
        const float t = s / extremum;
        value = extremumValue * (1.5f * t - 0.5f * t * t * t);
    } else {
        // With the default sideways curve, slip 0.35 is halfway through the 0.3 wide transition: t
        // is 0.5 and the value 0.875. A near-zero width skips the blend.
        const float width = Mathf::Abs(asymptoteSlip - extremumSlip);
        if (width > 1e-6f && s < extremum + width) {
            const float t = (s - extremum) / width;
            value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
        }
    }
    return Mathf::Max(0.0f, value * stiffness);
}

const std::string& WheelCollider::Hit::tag() const {
    static const std::string untagged = "Untagged";
    return collider ? collider->gameObject().tag : untagged;
}

float WheelCollider::rpm() const {
    return angularVelocity_ * 60.0f / (2.0f * Mathf::PI);
}

bool WheelCollider::GetGroundHit(Hit& hit) const {
    if (!grounded_ || !isActiveAndEnabled()) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = transform();
    // Until the solver's first cast the wheel is shown fully extended.
    const float extension = extensionKnown_ ? extension_ : suspensionDistance;
    position = t.TransformPoint(center) - t.up() * extension;
    rotation = t.rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up) *
               Quaternion::AngleAxis(spinAngle_, Vector3::right);
}

// A wheel is no shape: it finds the ground with casts.
std::unique_ptr<btCollisionShape> WheelCollider::CreateShape(Vector3) const {
    return nullptr;
}

void WheelCollider::OnDisable() {
    Collider::OnDisable();
    grounded_ = false;
    hit_ = {};
}

}  // namespace engine
