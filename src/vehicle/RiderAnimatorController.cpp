/*
 * Makes the clips and nested blend trees that pose a rider. One function turns a few angles into a
 * seated clip, and the variants for a foot on the road and for the air key its legs over again.
 * The trees are joined from the inside out, so at run time "grounded" is weighed first, then
 * "wheelie", "right" and last "speed". The finished graph is built on first use and then handed
 * out read-only.
 */
#include "vehicle/RiderAnimatorController.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/BlendTree.h"

using engine::AnimationClip;
using engine::BlendTree;
using engine::HumanBone;

namespace {

// A seated pose: spine `forward` degrees over the tank, head up to look ahead, `roll` degrees into a
// turn (positive leans right), with a slow breathing sway.
std::shared_ptr<AnimationClip> Seated(const char* name, float forward, float roll, float breathing) {
    auto clip = std::make_shared<AnimationClip>(name, 2.0f, true);
    for (float t : {0.0f, 1.0f, 2.0f}) {
        // The sway is 0 at both ends and peaks in the middle, so the clip ends in the pose it
        // began with. The head takes back what the spine adds and stays level while the chest
        // moves.
        const float sway = t == 1.0f ? breathing : 0.0f;
        // Angles add up along the spine. With forward 40, spine and chest bend 20 each, then neck
        // and head turn back 16 each, leaving the gaze 8 degrees down. A roll of 20 leaves the
        // head tilted by 8 in the same way.
        clip->KeyEuler(HumanBone::Spine, t, forward * 0.5f + sway, 0, -roll * 0.5f);
        clip->KeyEuler(HumanBone::Chest, t, forward * 0.5f, 0, -roll * 0.5f);
        clip->KeyEuler(HumanBone::Neck, t, -forward * 0.4f, 0, roll * 0.3f);
        clip->KeyEuler(HumanBone::Head, t, -forward * 0.4f - sway, 0, roll * 0.3f);
    }
    // Thighs forward along the tank, shins down to the pegs; the IK pass places the feet exactly.
    for (HumanBone upper : {HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg})
        clip->KeyEuler(upper, 0, -75, 0, 0);
    // The shin's angle comes on top of the thigh's: -75 + 95 leaves it 20 degrees back from
    // straight down.
    for (HumanBone lower : {HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg})
        clip->KeyEuler(lower, 0, 95, 0, 0);
    // Arms reach forward for the bars.
    clip->KeyEuler(HumanBone::LeftUpperArm, 0, -60, 0, 10);
    clip->KeyEuler(HumanBone::RightUpperArm, 0, -60, 0, -10);
    clip->KeyEuler(HumanBone::LeftLowerArm, 0, -20, 0, 0);
    clip->KeyEuler(HumanBone::RightLowerArm, 0, -20, 0, 0);
    return clip;
}

// Stopped: upright, the left foot put down on the road (the IK pass leaves it to this pose).
std::shared_ptr<AnimationClip> Stopped() {
    auto clip = Seated("Idle", 5, 0, 2);
    // Seated has already keyed these bones at time 0, so this pose relies on the later key
    // replacing the earlier one.
    clip->KeyEuler(HumanBone::LeftUpperLeg, 0, -20, 0, 12);
    clip->KeyEuler(HumanBone::LeftLowerLeg, 0, 15, 0, 0);
    return clip;
}

std::shared_ptr<AnimationClip> StandingOnPegs() {
    auto clip = Seated("Air", 25, 0, 0);
    // Thigh and shin again add up to 20 degrees (-40 + 60), but the knee bends 60 instead of 95,
    // which raises the body.
    for (HumanBone upper : {HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg})
        clip->KeyEuler(upper, 0, -40, 0, 0);
    for (HumanBone lower : {HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg})
        clip->KeyEuler(lower, 0, 60, 0, 0);
    return clip;
}

std::shared_ptr<AnimationClip> IdleNoBike() {
    auto clip = std::make_shared<AnimationClip>(RiderAnimatorController::IdleNoBikeState, 3.0f, true);
    for (float t : {0.0f, 1.5f, 3.0f}) {
        const float sway = t == 1.5f ? 1.0f : 0.0f;
        clip->KeyEuler(HumanBone::Spine, t, sway * 2, 0, sway);
        clip->KeyEuler(HumanBone::Head, t, -sway * 2, sway * 4, 0);
        clip->KeyEuler(HumanBone::LeftUpperArm, t, 0, 0, 8 + sway * 2);
        clip->KeyEuler(HumanBone::RightUpperArm, t, 0, 0, -8 - sway * 2);
    }
    return clip;
}

std::shared_ptr<BlendTree> Tree(
    const char* parameter,
    std::initializer_list<std::pair<float, std::shared_ptr<const engine::Motion>>> children) {
    auto tree = std::make_shared<BlendTree>(parameter);
    // Callers list the thresholds in ascending order.
    for (const auto& [threshold, motion] : children) tree->Add(threshold, motion);
    return tree;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> RiderAnimatorController::Shared() {
    static const std::shared_ptr<const engine::AnimatorController> shared = Build();
    return shared;
}

std::shared_ptr<engine::AnimatorController> RiderAnimatorController::Build() {
    auto controller = std::make_shared<engine::AnimatorController>();
    using Type = engine::AnimatorParameters::Type;
    controller->parameters.Add("speed", Type::Float);
    controller->parameters.Add("right", Type::Float);
    // Starts at 1, so a rider whose "grounded" has not been set yet sits on the bike instead of
    // standing in the air pose.
    controller->parameters.Add("grounded", Type::Bool, 1);
    controller->parameters.Add("wheelie", Type::Float);

    auto bySpeed = Tree("speed", {{-5, Seated("Reverse", 0, 0, 1)},
                                  {0, Stopped()},
                                  {25, Seated("Ride", 15, 0, 1)},
                                  {120, Seated("Tuck", 40, 0, 0)}});
    // The speed tree sits at 0 only, so speed matters less the further the rider leans.
    auto byLean = Tree(
        "right", {{-1, Seated("LeanLeft", 25, -20, 0)}, {0, bySpeed}, {1, Seated("LeanRight", 25, 20, 0)}});
    auto byWheelie = Tree("wheelie", {{0, byLean}, {1, Seated("Wheelie", -15, 0, 0)}});
    auto riding = Tree("grounded", {{0, StandingOnPegs()}, {1, byWheelie}});

    // As the default state, riding needs no Play call; the garage pose has to be asked for by
    // name.
    controller->defaultState = controller->AddState(RidingState, riding);
    controller->AddState(IdleNoBikeState, IdleNoBike());
    return controller;
}
