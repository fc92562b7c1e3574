/*
 * Blends bone rotations as weighted sums. Clear must come before the first Accumulate of a pose
 * and Finish after the last, since the rotations are not unit length in between.
 */
#include "platform/anim/HumanPose.h"

namespace engine {

std::string_view HumanBoneName(HumanBone bone) {
    static constexpr std::array<std::string_view, HumanBoneCount> names{
        "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
        "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
        "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    const int index = static_cast<int>(bone);
    return index >= 0 && index < HumanBoneCount ? names[static_cast<size_t>(index)] : std::string_view{};
}

void HumanPose::Clear() {
    // The sums start from zero, not identity, which would pull each blend towards the rest pose.
    rotations.fill(Quaternion{0, 0, 0, 0});
    weights.fill(0);
}

// Weighted sum of quaternions on one hemisphere: a close, cheap stand-in for a weighted slerp.
void HumanPose::Accumulate(HumanBone bone, Quaternion rotation, float weight) {
    if (weight <= 0) return;
    const auto i = static_cast<size_t>(bone);
    Quaternion& sum = rotations[i];
    // A quaternion and its negative are the same rotation, so one facing away from the sum is
    // flipped; otherwise the two would cancel out.
    const float sign = weights[i] > 0 && Quaternion::Dot(sum, rotation) < 0 ? -1.0f : 1.0f;
    sum.x += rotation.x * weight * sign;
    sum.y += rotation.y * weight * sign;
    sum.z += rotation.z * weight * sign;
    sum.w += rotation.w * weight * sign;
    weights[i] += weight;
}

void HumanPose::Finish() {
    for (size_t i = 0; i < rotations.size(); ++i) {
        // Normalising removes the total weight, so the weights of a bone need not add up to 1.
        rotations[i] = weights[i] > 0 ? Quaternion::Normalize(rotations[i]) : Quaternion::identity;
    }
}

}  // namespace engine
