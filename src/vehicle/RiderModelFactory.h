// Builds a rider model from its catalogue description: an articulated humanoid whose bones are the
// objects the rider's animation, IK and ragdoll move (hips, spine, chest, neck, head with helmet, upper
// and lower arms, hands, upper and lower legs, feet; named as engine::HumanBoneName gives), each
// carrying its own piece of the body, with an animator on its rig. The model stands on its root's
// origin, facing +z, in the rest pose (upright, arms down, legs straight).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Vector.h"

struct RiderDefinition;
class RiderConfig;

class RiderModelFactory {
public:
    // Sizes of the body's pieces, metres: boxes as width, height, depth; limbs as radius, length.
    struct Segments {
        engine::Vector3 pelvis{0.34f, 0.16f, 0.2f}, spine{0.36f, 0.24f, 0.22f}, chest{0.4f, 0.26f, 0.24f};
        float headRadius = 0.14f;
        engine::Vector2 upperArm{0.09f, 0.3f}, forearm{0.08f, 0.28f}, hand{0.08f, 0.1f};
        engine::Vector2 thigh{0.12f, 0.44f}, shin{0.1f, 0.42f};
        engine::Vector3 foot{0.1f, 0.08f, 0.26f};
    };
    struct Colors {
        engine::Color skin{0.85f, 0.68f, 0.56f, 1}, jacket{0.15f, 0.15f, 0.18f, 1},
            trousers{0.2f, 0.22f, 0.3f, 1}, helmet{0.9f, 0.9f, 0.9f, 1}, boots{0.1f, 0.1f, 0.1f, 1};
    };
    struct Model {
        Segments segments;
        Colors colors;
    };

    // Builds the rider under `root` and adds its RiderConfig (a copy of the definition, with the bones
    // wired); the model is left in the rest pose.
    static RiderConfig& Build(engine::GameObject& root, const RiderDefinition& rider);
    // A new rider object made from `rider` (its components wake once it is built).
    static RiderConfig& Instantiate(const RiderDefinition& rider, engine::Transform* parent = nullptr);
};
