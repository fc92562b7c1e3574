// A hinge: the body turns about one axis through the anchor, optionally between two angles.
#pragma once

#include "platform/physics/Joint.h"

namespace engine {

class HingeJoint final : public Joint {
public:
    struct Limits {
        float min = 0;  // degrees, about the axis (right-hand sense of the engine's rotations)
        float max = 0;
    };

    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    const Limits& limits() const { return limits_; }
    void SetLimits(const Limits& limits);
    // The current angle about the axis, degrees, from the pose the joint was built in.
    float angle() const;

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* connected,
                                                        const btTransform& ownFrame,
                                                        const btTransform& connectedFrame) const override;

private:
    bool useLimits_ = false;
    Limits limits_;
};

}  // namespace engine
