// Builds a rider model from its catalogue description: an articulated humanoid whose bones are the
// objects the rider's animation, IK and ragdoll move (pelvis, spine, chest, head with helmet, upper
// arms, forearms, hands, thighs, shins, feet), each carrying its own piece of the body. The model
// stands on its root's origin, facing +z, in the rest pose (upright, arms down).
#pragma once

#include <optional>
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
    // One body of the ragdoll, for the rider's crash physics.
    struct RagdollPart {
        std::string bone;    // a bone name, see RiderConfig::BoneName
        std::string parent;  // empty for the root body
        std::string shape;   // "box", "sphere" or "capsule"
        float mass = 1;
        engine::Vector3 size;  // box: width, height, depth; capsule: radius, length
        float radius = 0;      // sphere
        float swing = 0;       // degrees each way
        engine::Vector2 twist;
    };
    struct Model {
        Segments segments;
        Colors colors;
        std::vector<RagdollPart> ragdoll;
    };

    // Builds the rider under `root` and adds its RiderConfig (a copy of the definition, with the bones
    // wired); the model is left in the rest pose.
    static RiderConfig& Build(engine::GameObject& root, const RiderDefinition& rider);
    // A new rider object made from `rider` (its components wake once it is built).
    static RiderConfig& Instantiate(const RiderDefinition& rider, engine::Transform* parent = nullptr);
};
