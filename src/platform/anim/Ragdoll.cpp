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

enum class Shape { Box, Capsule, Sphere };

struct Part {
    HumanBone bone;
    HumanBone towards;  // the bone the limb reaches to (sets the capsule's length and axis)
    HumanBone parent;   // the body it hangs from (itself for the root)
    Shape shape;
    float massShare;
    float radius;
    float lowTwist, highTwist, swing1, swing2;
};

constexpr std::array<Part, 11> parts{{
    {HumanBone::Hips, HumanBone::Spine, HumanBone::Hips, Shape::Box, 0.20f, 0.14f, 0, 0, 0, 0},
    {HumanBone::Chest, HumanBone::Neck, HumanBone::Hips, Shape::Capsule, 0.25f, 0.15f, -20, 20, 10, 20},
    {HumanBone::Head, HumanBone::Head, HumanBone::Chest, Shape::Sphere, 0.08f, 0.11f, -40, 25, 25, 40},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::Chest, Shape::Capsule, 0.05f, 0.05f, -70,
     10, 50, 50},
    {HumanBone::LeftLowerArm, HumanBone::LeftHand, HumanBone::LeftUpperArm, Shape::Capsule, 0.04f, 0.045f,
     -90, 0, 10, 10},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::Chest, Shape::Capsule, 0.05f, 0.05f, -70,
     10, 50, 50},
    {HumanBone::RightLowerArm, HumanBone::RightHand, HumanBone::RightUpperArm, Shape::Capsule, 0.04f, 0.045f,
     -90, 0, 10, 10},
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::Hips, Shape::Capsule, 0.08f, 0.075f, -20,
     70, 30, 30},
    {HumanBone::LeftLowerLeg, HumanBone::LeftFoot, HumanBone::LeftUpperLeg, Shape::Capsule, 0.06f, 0.06f, -80,
     0, 10, 10},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::Hips, Shape::Capsule, 0.08f, 0.075f, -20,
     70, 30, 30},
    {HumanBone::RightLowerLeg, HumanBone::RightFoot, HumanBone::RightUpperLeg, Shape::Capsule, 0.06f, 0.06f,
     -80, 0, 10, 10},
}};

// The bone's local axis that points most nearly along `local`.
CapsuleCollider::Direction MainAxis(Vector3 local) {
    const Vector3 a{Mathf::Abs(local.x), Mathf::Abs(local.y), Mathf::Abs(local.z)};
    if (a.x >= a.y && a.x >= a.z) return CapsuleCollider::Direction::X;
    return a.y >= a.z ? CapsuleCollider::Direction::Y : CapsuleCollider::Direction::Z;
}

void AddShape(Transform& bone, const Transform* towards, const Part& part) {
    GameObject& object = bone.gameObject();
    const Vector3 reach =
        towards && towards != &bone ? bone.InverseTransformPoint(towards->position()) : Vector3::zero;
    switch (part.shape) {
        case Shape::Box: {
            auto* box = object.AddComponent<BoxCollider>();
            box->SetSize({part.radius * 2.4f, part.radius * 1.6f, part.radius * 1.6f});
            break;
        }
        case Shape::Sphere: {
            auto* sphere = object.AddComponent<SphereCollider>();
            sphere->SetRadius(part.radius);
            sphere->SetCenter({0, part.radius * 0.8f, 0});
            break;
        }
        case Shape::Capsule: {
            auto* capsule = object.AddComponent<CapsuleCollider>();
            const float length = reach.magnitude();
            capsule->SetDirection(MainAxis(reach));
            capsule->SetRadius(part.radius);
            capsule->SetHeight(Mathf::Max(length, part.radius * 2));
            capsule->SetCenter(reach * 0.5f);
            break;
        }
    }
}

}  // namespace

int Ragdoll::Build(const Animator& animator, float totalMass, int layer) {
    int built = 0;
    for (const Part& part : parts) {
        Transform* bone = animator.GetBoneTransform(part.bone);
        if (!bone || bone->gameObject().GetComponent<Rigidbody>()) continue;
        bone->gameObject().SetLayer(layer);
        AddShape(*bone, animator.GetBoneTransform(part.towards), part);
        auto* body = bone->gameObject().AddComponent<Rigidbody>();
        body->SetMass(totalMass * part.massShare);
        body->SetIsKinematic(true);
        body->SetInterpolation(Rigidbody::Interpolation::Interpolate);
        // Limbs are thin and a thrown rider is fast: swept, so walls and roads stop them.
        body->SetCollisionDetectionMode(Rigidbody::CollisionDetection::Continuous);
        ++built;
    }
    // Joints once every body exists, each to its parent bone's body.
    for (const Part& part : parts) {
        if (part.parent == part.bone) continue;
        Transform* bone = animator.GetBoneTransform(part.bone);
        Transform* parent = animator.GetBoneTransform(part.parent);
        if (!bone || !parent || bone->gameObject().GetComponent<CharacterJoint>()) continue;
        auto* parentBody = parent->gameObject().GetComponent<Rigidbody>();
        if (!parentBody) continue;
        auto* joint = bone->gameObject().AddComponent<CharacterJoint>();
        joint->SetConnectedBody(parentBody);
        joint->SetAxis(Vector3::right);
        joint->SetSwingAxis(Vector3::forward);
        joint->SetTwistLimits(part.lowTwist, part.highTwist);
        joint->SetSwingLimits(part.swing1, part.swing2);
    }
    return built;
}

}  // namespace engine
