/*
 * Turns a list of parts into physics components on the bones, and can derive such a list from a
 * humanoid animator. Humanoid only describes: it fills in parts from a fixed table and adds
 * nothing to the scene. Build then works in two passes, first a collider and a kinematic body per
 * bone, then the joints that tie each body to its parent's.
 */
#include "platform/anim/Ragdoll.h"

#include <array>

#include "platform/anim/Animator.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

namespace {

// The bone's local axis that points most nearly along `local`.
CapsuleCollider::Direction MainAxis(Vector3 local) {
    const Vector3 a{Mathf::Abs(local.x), Mathf::Abs(local.y), Mathf::Abs(local.z)};
    // Ties go to X, then Y, so a zero vector gives X.
    if (a.x >= a.y && a.x >= a.z) return CapsuleCollider::Direction::X;
    return a.y >= a.z ? CapsuleCollider::Direction::Y : CapsuleCollider::Direction::Z;
}

// Adds the part's collider, sized and centred in the bone's local space. A part with no target, or
// with itself as target, has zero reach, which centres a box or capsule on the bone.
void AddShape(const Ragdoll::Part& part) {
    GameObject& object = part.bone->gameObject();
    const Vector3 reach = part.towards && part.towards != part.bone
                              ? part.bone->InverseTransformPoint(part.towards->position())
                              : Vector3::zero;
    switch (part.shape) {
        case Ragdoll::Shape::Box: {
            auto* box = object.AddComponent<BoxCollider>();
            box->SetSize(part.size);
            box->SetCenter(reach * 0.5f);
            break;
        }
        case Ragdoll::Shape::Sphere: {
            auto* sphere = object.AddComponent<SphereCollider>();
            sphere->SetRadius(part.radius);
            // A radius of 0.11 puts the centre 0.088 up the bone's Y axis, so the sphere still
            // dips 0.022 below the joint.
            sphere->SetCenter({0, part.radius * 0.8f, 0});  // a head sits on its neck
            break;
        }
        case Ragdoll::Shape::Capsule: {
            auto* capsule = object.AddComponent<CapsuleCollider>();
            // The floor keeps a part with zero thickness from getting a capsule without volume.
            const float radius = Mathf::Max(part.size.x, 0.02f);
            capsule->SetDirection(MainAxis(reach));
            capsule->SetRadius(radius);
            // The height is kept to at least the diameter: a reach of 0.1 with a radius of 0.075
            // gives 0.15.
            capsule->SetHeight(Mathf::Max(reach.magnitude(), radius * 2));
            capsule->SetCenter(reach * 0.5f);
            break;
        }
    }
}

}  // namespace

int Ragdoll::Build(std::span<const Part> parts, int layer) {
    int built = 0;
    for (const Part& part : parts) {
        // Testing for a body makes a second Build on the same skeleton, or a bone listed twice,
        // add no second collider or body.
        if (!part.bone || part.bone->gameObject().GetComponent<Rigidbody>()) continue;
        part.bone->gameObject().SetLayer(layer);
        AddShape(part);
        auto* body = part.bone->gameObject().AddComponent<Rigidbody>();
        body->SetMass(part.mass);
        body->SetIsKinematic(true);
        body->SetInterpolation(Rigidbody::Interpolation::Interpolate);
        // Limbs are thin and a thrown rider is fast: swept, so walls and roads stop them.
        body->SetCollisionDetectionMode(Rigidbody::CollisionDetection::Continuous);
        ++built;
    }
    // Joints once every body exists, each to its parent part's body.
    for (const Part& part : parts) {
        // Parts may come in any order, as the bodies of the first pass are all in place. A bone
        // skipped there because it already had a body can still get its joint here.
        if (!part.bone || !part.parent || part.bone->gameObject().GetComponent<CharacterJoint>()) continue;
        auto* parentBody = part.parent->gameObject().GetComponent<Rigidbody>();
        // A parent bone without a body leaves this part unjoined, though its own body stays.
        if (!parentBody) continue;
        auto* joint = part.bone->gameObject().AddComponent<CharacterJoint>();
        joint->SetConnectedBody(parentBody);
        joint->SetAxis(Vector3::right);
        joint->SetSwingAxis(Vector3::forward);
        joint->SetTwistLimits(part.twist.x, part.twist.y);
        joint->SetSwingLimits(part.swing, part.swing);
    }
    // Counts only bodies added by this call, so a repeated call answers 0.
    return built;
}

std::vector<Ragdoll::Part> Ragdoll::Humanoid(const Animator& animator, float totalMass) {
    struct Row {
        HumanBone bone, towards, parent;
        Shape shape;
        float massShare, thickness, swing, lowTwist, highTwist;
    };
    // A row that names its own bone as parent is the root, and one that names itself as towards
    // has no limb to span. Masses are fractions of the total: with a total of 80, each upper arm
    // gets 0.05 * 80 = 4.
    static constexpr std::array<Row, 11> rows{{
        {HumanBone::Hips, HumanBone::Hips, HumanBone::Hips, Shape::Box, 0.20f, 0.14f, 0, 0, 0},
        {HumanBone::Chest, HumanBone::Neck, HumanBone::Hips, Shape::Capsule, 0.25f, 0.15f, 15, -20, 20},
        {HumanBone::Head, HumanBone::Head, HumanBone::Chest, Shape::Sphere, 0.08f, 0.11f, 35, -40, 25},
        {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::Chest, Shape::Capsule, 0.05f, 0.05f, 50,
         -70, 10},
        {HumanBone::LeftLowerArm, HumanBone::LeftHand, HumanBone::LeftUpperArm, Shape::Capsule, 0.04f, 0.045f,
         10, -90, 0},
        {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::Chest, Shape::Capsule, 0.05f, 0.05f,
         50, -70, 10},
        {HumanBone::RightLowerArm, HumanBone::RightHand, HumanBone::RightUpperArm, Shape::Capsule, 0.04f,
         0.045f, 10, -90, 0},
        {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::Hips, Shape::Capsule, 0.08f, 0.075f, 30,
         -20, 70},
        {HumanBone::LeftLowerLeg, HumanBone::LeftFoot, HumanBone::LeftUpperLeg, Shape::Capsule, 0.06f, 0.06f,
         10, -80, 0},
        {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::Hips, Shape::Capsule, 0.08f, 0.075f,
         30, -20, 70},
        {HumanBone::RightLowerLeg, HumanBone::RightFoot, HumanBone::RightUpperLeg, Shape::Capsule, 0.06f,
         0.06f, 10, -80, 0},
    }};
    std::vector<Part> parts;
    for (const Row& row : rows) {
        Part part;
        part.bone = animator.GetBoneTransform(row.bone);
        // The root's parent must be null, or Build would try to join the hips to themselves.
        part.parent = row.parent == row.bone ? nullptr : animator.GetBoneTransform(row.parent);
        part.towards = animator.GetBoneTransform(row.towards);
        part.shape = row.shape;
        part.mass = totalMass * row.massShare;
        // Thickness is scaled up for the box, so the hips' 0.14 becomes 0.336 by 0.224 by 0.224;
        // for a capsule, x is the radius AddShape reads.
        part.size = row.shape == Shape::Box
                        ? Vector3{row.thickness * 2.4f, row.thickness * 1.6f, row.thickness * 1.6f}
                        : Vector3{row.thickness, 0, 0};
        part.radius = row.thickness;
        part.swing = row.swing;
        part.twist = {row.lowTwist, row.highTwist};
        // Each row yields a part even if its bone is null; Build skips those.
        parts.push_back(part);
    }
    return parts;
}

}  // namespace engine
