#include "platform/physics/CharacterJoint.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

namespace engine {

void CharacterJoint::SetSwingAxis(Vector3 localAxis) {
    swingAxis_ = localAxis;
    Rebuild();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
    lowTwist_ = Mathf::Min(low, high);
    highTwist_ = Mathf::Max(low, high);
    Rebuild();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    swing1_ = Mathf::Abs(swing1);
    swing2_ = Mathf::Abs(swing2);
    Rebuild();
}

std::unique_ptr<btTypedConstraint> CharacterJoint::CreateConstraint(btRigidBody& own, btRigidBody* connected,
                                                                    const btTransform& ownFrame,
                                                                    const btTransform& connectedFrame) const {
    // Bullet's twist range is symmetric: turn the connected frame to the middle of the range.
    const float middle = (lowTwist_ + highTwist_) * 0.5f * Mathf::Deg2Rad;
    const btTransform twistMiddle(btQuaternion(btVector3(1, 0, 0), middle));
    btRigidBody& other = connected ? *connected : btTypedConstraint::getFixedBody();
    auto joint = std::make_unique<btConeTwistConstraint>(own, other, ownFrame, connectedFrame * twistMiddle);
    // Bullet's first swing span turns about the frame's z axis, the second about y (the swing axis).
    joint->setLimit(Mathf::Max(swing2_, 0.5f) * Mathf::Deg2Rad, Mathf::Max(swing1_, 0.5f) * Mathf::Deg2Rad,
                    Mathf::Max((highTwist_ - lowTwist_) * 0.5f, 0.5f) * Mathf::Deg2Rad);
    return joint;
}

}  // namespace engine
