// A one-dimensional blend tree: children placed at thresholds along one parameter; the two children
// around the parameter's value share the weight linearly (the ends hold outside the range). Children
// may be blend trees themselves, which gives blends over several parameters. All children play in step
// (the same point of their cycles).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Motion.h"

namespace engine {

class BlendTree final : public Motion {
public:
    struct Child {
        float threshold = 0;
        std::shared_ptr<const Motion> motion;
    };

    explicit BlendTree(std::string parameter) : parameter(std::move(parameter)) {}

    std::string parameter;
    // Keeps the children sorted by threshold.
    BlendTree& Add(float threshold, std::shared_ptr<const Motion> motion);
    const std::vector<Child>& children() const { return children_; }

    // The weight of each child for a parameter value (same order as children()).
    void Weights(float value, std::vector<float>& out) const;

    float Length(const AnimatorParameters& parameters) const override;
    bool IsLooping() const override;
    void Sample(const AnimatorParameters& parameters, float normalizedTime, float weight,
                HumanPose& pose) const override;

private:
    // The pair of children around `value` and the second one's share.
    void Bracket(float value, size_t& first, size_t& second, float& t) const;
    std::vector<Child> children_;
};

}  // namespace engine
