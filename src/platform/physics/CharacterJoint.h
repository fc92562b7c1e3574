// A character (cone-twist) joint for ragdoll limbs: the body twists about the joint's axis within
// [lowTwistLimit, highTwistLimit] and swings away from it within a cone of swing1Limit degrees
// about `swingAxis` and swing2Limit degrees about the axis perpendicular to both.
#pragma once

#include "platform/physics/Joint.h"

namespace engine {

class CharacterJoint final : public Joint {
public:
    Vector3 swingAxis() const { return swingAxis_; }
    void SetSwingAxis(Vector3 localAxis);
    float lowTwistLimit() const { return lowTwist_; }
    float highTwistLimit() const { return highTwist_; }
    void SetTwistLimits(float low, float high);
    float swing1Limit() const { return swing1_; }
    float swing2Limit() const { return swing2_; }
    void SetSwingLimits(float swing1, float swing2);

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* connected,
                                                        const btTransform& ownFrame,
                                                        const btTransform& connectedFrame) const override;
    Vector3 secondaryAxis() const override { return swingAxis_; }

private:
    Vector3 swingAxis_ = Vector3::up;
    float lowTwist_ = -20;
    float highTwist_ = 70;
    float swing1_ = 40;
    float swing2_ = 40;
};

}  // namespace engine
