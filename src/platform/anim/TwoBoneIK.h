// Analytic two-bone inverse kinematics (shoulder-elbow-hand, hip-knee-foot): turns the upper and the
// lower bone so the end reaches the target (or points at it when out of reach), bending in the plane
// that the hint point (where the middle joint should go) gives.
#pragma once

#include "platform/engine/Vector.h"

namespace engine {

class Transform;

class TwoBoneIK {
public:
    // Weight 0 leaves the chain as it is, 1 reaches the target; in between the target slides from the
    // end's current position.
    static void Solve(Transform& upper, Transform& lower, Transform& end, Vector3 target, Vector3 hint,
                      float weight);
};

}  // namespace engine
