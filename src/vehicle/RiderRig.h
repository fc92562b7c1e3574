// What moves a rider model: its animator (bound to the model's bones at their rest pose, playing the
// rider's animator graph) and its ragdoll (built from the model's own description, or a human-like
// one for a model without it). Shared by the garage, where the rider stands idle, and the playable
// bike's assembly.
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
    static void BuildRagdoll(RiderConfig& rider, engine::Animator& animator, int layer);
};
