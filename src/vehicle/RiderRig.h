// What moves a rider model: its animator (bound to the bones by their standard names, playing the
// rider's animator graph) and its human-like ragdoll. Used by the playable bike's assembly.
#pragma once

namespace engine {
class Animator;
}
class RiderConfig;

class RiderRig {
public:
    static constexpr float DefaultRiderMass = 80;

    // The animator on the rider's transform, made and bound the first time.
    static engine::Animator& AnimatorOf(RiderConfig& rider);
    // Bodies, colliders and joints on the rider's bones (once), kinematic until a crash.
    static void BuildRagdoll(engine::Animator& animator, int layer);
};
