// The rider's animator graph, made in code: the riding blend driven by "speed", "right", "grounded"
// and "wheelie" (idle with a foot down, riding, tucked at speed, leaning into turns, leaning back in
// a wheelie, standing on the pegs in the air) and the garage's "Idle_NoBike". Rotations are offsets
// from the rider model's rest pose (x right, y up, z forward), which the IK pass refines.
#pragma once

#include <memory>

namespace engine {
class AnimatorController;
}

class RiderAnimatorController {
public:
    static constexpr const char* RidingState = "Riding";
    static constexpr const char* IdleNoBikeState = "Idle_NoBike";

    // Built once and shared by every rider.
    static std::shared_ptr<const engine::AnimatorController> Shared();

private:
    static std::shared_ptr<engine::AnimatorController> Build();
};
