/*
 * Blends motions along one parameter. Add keeps the children ordered, and Bracket relies on that
 * order to turn a parameter value into two neighbours and a share. Weights, Length and Sample all
 * go through Bracket, so they agree on the blend; nested trees receive the same parameters and
 * look up their own.
 */
#include "platform/anim/BlendTree.h"

#include <algorithm>

#include "platform/anim/AnimatorParameters.h"

namespace engine {

BlendTree& BlendTree::Add(float threshold, std::shared_ptr<const Motion> motion) {
    // Inserting after equal thresholds keeps those children in the order they were added.
    auto at = std::upper_bound(children_.begin(), children_.end(), threshold,
                               [](float value, const Child& child) { return value < child.threshold; });
    children_.insert(at, {threshold, std::move(motion)});
    return *this;
}

void BlendTree::Bracket(float value, size_t& first, size_t& second, float& t) const {
    first = second = 0;
    t = 0;
    // Covers the empty and single-child cases too; callers must rule out an empty list before
    // indexing with the result.
    if (children_.size() < 2 || value <= children_.front().threshold) return;
    if (value >= children_.back().threshold) {
        first = second = children_.size() - 1;
        return;
    }
    for (size_t i = 1; i < children_.size(); ++i) {
        if (value > children_[i].threshold) continue;
        first = i - 1;
        second = i;
        const float span = children_[i].threshold - children_[first].threshold;
        // With thresholds 0, 2 and 6, a value of 3 stops at i = 2: first is 1, second is 2, and t
        // = (3 - 2) / 4 = 0.25.
        t = span > 0 ? (value - children_[first].threshold) / span : 1;
        return;
    }
}

void BlendTree::Weights(float value, std::vector<float>& out) const {
    out.assign(children_.size(), 0.0f);
    if (children_.empty()) return;
    size_t first, second;
    float t;
    Bracket(value, first, second, t);
    // Both lines add because first and second may be the same child: it then gets 1 + 0, where
    // plain assignment would overwrite the 1 with 0.
    out[first] += 1 - t;
    out[second] += t;
}

float BlendTree::Length(const AnimatorParameters& parameters) const {
    if (children_.empty()) return 1;
    size_t first, second;
    float t;
    Bracket(parameters.GetFloat(parameter), first, second, t);
    return children_[first].motion->Length(parameters) * (1 - t) +
           children_[second].motion->Length(parameters) * t;
}

bool BlendTree::IsLooping() const {
    return std::any_of(children_.begin(), children_.end(),
                       [](const Child& c) { return c.motion->IsLooping(); });
}

void BlendTree::Sample(const AnimatorParameters& parameters, float normalizedTime, float weight,
                       HumanPose& pose) const {
    if (children_.empty()) return;
    size_t first, second;
    float t;
    Bracket(parameters.GetFloat(parameter), first, second, t);
    // At the ends one child takes the whole weight and is sampled once.
    if (first == second) {
        children_[first].motion->Sample(parameters, normalizedTime, weight, pose);
        return;
    }
    children_[first].motion->Sample(parameters, normalizedTime, weight * (1 - t), pose);
    children_[second].motion->Sample(parameters, normalizedTime, weight * t, pose);
}

}  // namespace engine
