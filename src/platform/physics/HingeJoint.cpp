/*
 * Makes a Bullet hinge from the joint's two frames. The limits are read only in CreateConstraint,
 * so each setter stores its value and calls Rebuild to have it take effect.
 */
#include "platform/physics/HingeJoint.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

namespace engine {
namespace {
// Bullet hinges turn about their frames' z axis; the joint's frames carry the axis on x.
const btTransform kAxisOnZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
}  // namespace

void HingeJoint::SetUseLimits(bool use) {
    useLimits_ = use;
    Rebuild();
}

void HingeJoint::SetLimits(const Limits& limits) {
    limits_ = limits;
    Rebuild();
}

float HingeJoint::angle() const {
    // Null while no constraint exists, and the angle then reads 0.
    auto* hinge = static_cast<btHingeConstraint*>(native());
    return hinge ? hinge->getHingeAngle() * Mathf::Rad2Deg : 0;
}

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(btRigidBody& own, btRigidBody* connected,
                                                                const btTransform& ownFrame,
                                                                const btTransform& connectedFrame) const {
    btRigidBody& other = connected ? *connected : btTypedConstraint::getFixedBody();
    // Multiplied on the right, the quarter turn about y acts in each frame's own space: the anchor
    // stays put and the new z lies on the old x.
    auto hinge =
        std::make_unique<btHingeConstraint>(own, other, ownFrame * kAxisOnZ, connectedFrame * kAxisOnZ);
    if (useLimits_) hinge->setLimit(limits_.min * Mathf::Deg2Rad, limits_.max * Mathf::Deg2Rad);
    return hinge;
}

}  // namespace engine
