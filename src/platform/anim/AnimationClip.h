// Clips made in code: keyframed local rotations of humanoid bones (relative to their rest rotation),
// interpolated along the shortest arc between keys.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Motion.h"

namespace engine {

class AnimationClip final : public Motion {
public:
    struct Key {
        float time = 0;  // seconds
        Quaternion rotation;
    };
    struct Curve {
        HumanBone bone = HumanBone::Hips;
        std::vector<Key> keys;  // in time order
    };

    explicit AnimationClip(std::string name, float length = 1, bool loop = true);

    std::string name;
    float length;
    bool loop;

    // Adds a key (keys of a bone are kept in time order); Euler angles in degrees.
    AnimationClip& Key(HumanBone bone, float time, Quaternion rotation);
    AnimationClip& KeyEuler(HumanBone bone, float time, float x, float y, float z);
    const std::vector<Curve>& curves() const { return curves_; }
    // The bone's rotation at `seconds` (identity for a bone without keys).
    Quaternion Evaluate(HumanBone bone, float seconds) const;

    float Length(const AnimatorParameters&) const override { return length; }
    bool IsLooping() const override { return loop; }
    void Sample(const AnimatorParameters& parameters, float normalizedTime, float weight,
                HumanPose& pose) const override;

private:
    static Quaternion EvaluateCurve(const Curve& curve, float seconds);
    std::vector<Curve> curves_;
};

}  // namespace engine
