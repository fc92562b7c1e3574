// Builds a ragdoll on a skeleton from a description: one body per part, with a box, sphere or capsule
// (placed between the bone and the next bone it reaches to), joined to its parent part's body by a
// character joint with the part's swing and twist limits. The bodies start kinematic and swept; whoever
// owns the rider switches them (see the rider's DisableRagdoll). While the bodies are simulated the
// physics layer writes their poses to the bones.
#pragma once

#include <span>
#include <vector>

#include "platform/engine/Vector.h"

namespace engine {

class Animator;
class Transform;

class Ragdoll {
public:
    enum class Shape { Box, Sphere, Capsule };
    struct Part {
        Transform* bone = nullptr;
        Transform* parent = nullptr;   // the bone whose body it hangs from; null for the root
        Transform* towards = nullptr;  // where the limb reaches to (the shape spans bone..towards)
        Shape shape = Shape::Capsule;
        float mass = 1;
        Vector3 size;         // box: width, height, depth; capsule: radius in x
        float radius = 0.1f;  // sphere
        float swing = 30;     // degrees each way
        Vector2 twist{-20, 20};
    };

    // Skips parts without a bone and bones that already carry a body. Answers the bodies built.
    static int Build(std::span<const Part> parts, int layer);
    // A human-like description for an animator's humanoid bones, `totalMass` shared out.
    static std::vector<Part> Humanoid(const Animator& animator, float totalMass);
};

}  // namespace engine
