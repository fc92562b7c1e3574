#include "vehicle/RiderRig.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderConfig.h"

namespace {

// The humanoid bone each bone of the rider model drives, in RiderConfig::Bone order.
constexpr std::array<engine::HumanBone, RiderConfig::BoneCount> HumanBoneOf{
    engine::HumanBone::Hips,      engine::HumanBone::Spine,         engine::HumanBone::Chest,
    engine::HumanBone::Head,      engine::HumanBone::LeftUpperArm,  engine::HumanBone::LeftLowerArm,
    engine::HumanBone::LeftHand,  engine::HumanBone::RightUpperArm, engine::HumanBone::RightLowerArm,
    engine::HumanBone::RightHand, engine::HumanBone::LeftUpperLeg,  engine::HumanBone::LeftLowerLeg,
    engine::HumanBone::LeftFoot,  engine::HumanBone::RightUpperLeg, engine::HumanBone::RightLowerLeg,
    engine::HumanBone::RightFoot};

bool HasBones(const RiderConfig& rider) {
    return std::any_of(rider.bones.begin(), rider.bones.end(), [](const auto& bone) { return bool(bone); });
}

// The model's bones, in its rest pose of identity rotations (whatever pose it was shown in), where
// they sit now (seated on the bike).
void BindModelBones(engine::Animator& animator, const RiderConfig& rider) {
    for (size_t i = 0; i < RiderConfig::BoneCount; ++i)
        animator.SetBone(HumanBoneOf[i], rider.bones[i].get(), engine::Quaternion::identity);
}

// The model's ragdoll description, its bones found by name; each part reaches to its first child part.
std::vector<engine::Ragdoll::Part> DescribedRagdoll(const RiderConfig& rider) {
    std::vector<engine::Ragdoll::Part> parts;
    auto bone = [&](const std::string& name) -> engine::Transform* {
        RiderConfig::Bone which;
        return !name.empty() && RiderConfig::FindBone(name, which) ? rider.bone(which) : nullptr;
    };
    for (const RiderModelFactory::RagdollPart& description : rider.model.ragdoll) {
        engine::Ragdoll::Part part;
        part.bone = bone(description.bone);
        part.parent = bone(description.parent);
        for (const RiderModelFactory::RagdollPart& other : rider.model.ragdoll)
            if (other.parent == description.bone && !description.parent.empty() && !part.towards)
                part.towards = bone(other.bone);
        // A limb's last part (a forearm, a shin) reaches to the bone below it (the hand, the foot).
        if (!part.towards && part.bone && !description.parent.empty()) {
            for (const auto& below : rider.bones)
                if (below && below->parent() == part.bone && !part.towards) part.towards = below.get();
        }
        part.shape = description.shape == "box"      ? engine::Ragdoll::Shape::Box
                     : description.shape == "sphere" ? engine::Ragdoll::Shape::Sphere
                                                     : engine::Ragdoll::Shape::Capsule;
        part.mass = description.mass;
        part.size = description.size;
        part.radius = description.radius;
        part.swing = description.swing;
        part.twist = description.twist;
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

engine::Animator& RiderRig::AnimatorOf(RiderConfig& rider) {
    engine::Transform& root = rider.riderTransform ? *rider.riderTransform : rider.transform();
    auto* animator = root.gameObject().GetComponent<engine::Animator>();
    if (!animator) {
        animator = root.gameObject().AddComponent<engine::Animator>();
        if (HasBones(rider)) {
            BindModelBones(*animator, rider);
        } else {
            animator->BindBones(root);  // bones named the humanoid way
        }
    }
    if (!animator->controller()) animator->SetController(RiderAnimatorController::Shared());
    return *animator;
}

void RiderRig::BuildRagdoll(RiderConfig& rider, engine::Animator& animator, int layer) {
    const auto parts = rider.model.ragdoll.empty() ? engine::Ragdoll::Humanoid(animator, DefaultRiderMass)
                                                   : DescribedRagdoll(rider);
    engine::Ragdoll::Build(parts, layer);
}
