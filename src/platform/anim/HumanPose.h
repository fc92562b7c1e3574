// The humanoid skeleton an animator drives, by bone, and a pose of it: one local rotation per bone,
// relative to the bone's rest rotation (identity = the model as it was built).
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Quaternion.h"

namespace engine {

enum class HumanBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    Count
};

inline constexpr int HumanBoneCount = static_cast<int>(HumanBone::Count);

// The bone's standard name ("Hips", "LeftUpperArm", ...), as skeletons built in code name their bones.
std::string_view HumanBoneName(HumanBone bone);

struct HumanPose {
    std::array<Quaternion, HumanBoneCount> rotations;
    std::array<float, HumanBoneCount> weights{};  // how much of each bone the pose holds (0: untouched)

    void Clear();
    // Adds `rotation` with `weight` to the bone (normalised at the end by Finish).
    void Accumulate(HumanBone bone, Quaternion rotation, float weight);
    // Turns the accumulated sums into unit rotations; bones with no weight stay at identity.
    void Finish();
};

}  // namespace engine
