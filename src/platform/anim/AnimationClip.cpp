/*
 * Stores keyed bone rotations and samples them into a pose. Key builds one time-ordered curve per
 * bone, and Sample turns normalised time into seconds and adds each bone's interpolated rotation
 * to the pose with the given weight. The interpolation relies on the order that Key keeps.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/engine/Mathf.h"

namespace engine {

// The floor keeps the length above zero, since the animator divides by it.
AnimationClip::AnimationClip(std::string clipName, float clipLength, bool looping)
    : name(std::move(clipName)), length(Mathf::Max(clipLength, 1e-3f)), loop(looping) {}

AnimationClip& AnimationClip::Key(HumanBone bone, float time, Quaternion rotation) {
    auto curve = std::find_if(curves_.begin(), curves_.end(), [&](const Curve& c) { return c.bone == bone; });
    if (curve == curves_.end()) {
        curves_.push_back({bone, {}});
        curve = curves_.end() - 1;
    }
    // A key added at an existing time goes after the earlier one, so such a pair in mid-curve
    // makes a jump.
    auto at = std::upper_bound(curve->keys.begin(), curve->keys.end(), time,
                               [](float t, const struct Key& key) { return t < key.time; });
    curve->keys.insert(at, {time, rotation});
    return *this;
}

AnimationClip& AnimationClip::KeyEuler(HumanBone bone, float time, float x, float y, float z) {
    return Key(bone, time, Quaternion::Euler(x, y, z));
}

Quaternion AnimationClip::EvaluateCurve(const Curve& curve, float seconds) {
    const auto& keys = curve.keys;
    if (keys.empty()) return Quaternion::identity;
    if (seconds <= keys.front().time) return keys.front().rotation;
    if (seconds >= keys.back().time) return keys.back().rotation;
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                 [](float t, const struct Key& key) { return t < key.time; });
    // The checks above put seconds between the first and last key, so both neighbours exist. Keys
    // at 0.2 and 0.6 with seconds at 0.3 give t = 0.25.
    auto previous = next - 1;
    const float span = next->time - previous->time;
    const float t = span > 0 ? (seconds - previous->time) / span : 1;
    return Quaternion::Slerp(previous->rotation, next->rotation, t);
}

Quaternion AnimationClip::Evaluate(HumanBone bone, float seconds) const {
    for (const Curve& curve : curves_)
        if (curve.bone == bone) return EvaluateCurve(curve, seconds);
    return Quaternion::identity;
}

void AnimationClip::Sample(const AnimatorParameters&, float normalizedTime, float weight,
                           HumanPose& pose) const {
    // For a 2-second clip, a normalised time of 2.25 samples 0.5 s when looping and the end, 2 s,
    // when not.
    const float cycle = loop ? Mathf::Repeat(normalizedTime, 1) : Mathf::Clamp01(normalizedTime);
    const float seconds = cycle * length;
    // Bones the clip does not key hold their rest rotation, so blends pull them back towards it.
    for (int bone = 0; bone < HumanBoneCount; ++bone)
        pose.Accumulate(static_cast<HumanBone>(bone), Evaluate(static_cast<HumanBone>(bone), seconds),
                        weight);
}

}  // namespace engine
