// Builds a ragdoll on an animator's humanoid bones: a body with a capsule (a box for the hips, a
// sphere for the head) on each main bone, joined to its parent bone's body by a character joint with
// human-like limits. The bodies start kinematic with their colliders off; whoever owns the rider
// switches them (see the rider's DisableRagdoll). While the bodies are simulated the physics layer
// writes their poses to the bones.
#pragma once

namespace engine {

class Animator;

class Ragdoll {
public:
    // Does nothing for bones that are missing or that already carry a body. Answers the body count.
    static int Build(const Animator& animator, float totalMass, int layer);
};

}  // namespace engine
