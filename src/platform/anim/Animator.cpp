/*
 * Runs a state machine over a controller's states and turns the result into bone transforms.
 * Evaluate fixes the order of a frame: transitions, time and fade, the blended pose, goals reset
 * to that pose, the receiver's changes, then IK. StartState is the one place that enters a state,
 * and it moves the old one into previous_ for fading. The bone and rest arrays share the HumanBone
 * index, while goals_ and limbs share the AvatarIKGoal index.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorIKReceiver.h"
#include "platform/anim/TwoBoneIK.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

namespace engine {

namespace {

// Searches depth first and includes the root itself; when names repeat, the first match in child
// order wins.
Transform* FindBelow(Transform& root, std::string_view name) {
    if (root.gameObject().name == name) return &root;
    for (Transform* child : root.children())
        if (Transform* found = FindBelow(*child, name)) return found;
    return nullptr;
}

struct Limb {
    HumanBone upper, lower, end;
};
// In AvatarIKGoal order.
constexpr std::array<Limb, 4> limbs{{
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
}};

}  // namespace

Animator::Animator() {
    receivesFrameCallbacks_ = false;
    rest_.fill(Quaternion::identity);
}

// The system holds plain pointers, so the animator must leave it before it dies. Removing one that
// OnDisable already took out does nothing.
Animator::~Animator() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Remove(*this);
}

void Animator::OnEnable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Add(*this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Remove(*this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // The values are copied, so animators that share one constant controller still have their own
    // parameters.
    parameters_ = controller_ ? controller_->parameters : AnimatorParameters{};
    // With a null or empty controller current_ stays -1, and Evaluate then returns without
    // touching the bones.
    current_ = previous_ = -1;
    if (controller_ && !controller_->states.empty()) StartState(controller_->defaultState, 0, 0);
}

void Animator::BindBones(Transform& root) {
    for (int bone = 0; bone < HumanBoneCount; ++bone)
        SetBone(static_cast<HumanBone>(bone), FindBelow(root, HumanBoneName(static_cast<HumanBone>(bone))));
}

void Animator::SetBone(HumanBone bone, Transform* transform) {
    // Takes the rotation the transform has now as its rest, so call this before a clip or ragdoll
    // has moved the bone.
    SetBone(bone, transform, transform ? transform->localRotation() : Quaternion::identity);
}

void Animator::SetBone(HumanBone bone, Transform* transform, Quaternion restRotation) {
    const auto i = static_cast<size_t>(bone);
    if (i >= bones_.size()) return;
    bones_[i] = transform;
    rest_[i] = restRotation;
    // The rest position is read from the transform even when the caller supplies the rotation, so
    // the bone must be at its rest offset when bound.
    restPosition_[i] = transform ? transform->localPosition() : Vector3::zero;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const auto i = static_cast<size_t>(bone);
    return i < bones_.size() ? bones_[i].get() : nullptr;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    const int state = controller_ ? controller_->StateIndex(stateName) : -1;
    if (state >= 0) StartState(state, 0, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float duration) {
    const int state = controller_ ? controller_->StateIndex(stateName) : -1;
    if (state >= 0) StartState(state, duration, 0);
}

bool Animator::IsInState(std::string_view stateName) const {
    return controller_ && current_ >= 0 &&
           controller_->states[static_cast<size_t>(current_)].name == stateName;
}

// The old state and its time are saved before they are overwritten. With no duration, or no state
// to fade from, fade_ starts at 1 and nothing is blended. Just one previous state is kept, so a
// fade begun during another drops the older state at once.
void Animator::StartState(int state, float duration, float normalizedTime) {
    previous_ = duration > 0 ? current_ : -1;
    previousTime_ = time_;
    current_ = state;
    time_ = normalizedTime;
    fadeDuration_ = duration;
    fade_ = duration > 0 && previous_ >= 0 ? 0 : 1;
}

bool Animator::ConditionsHold(const AnimatorController::Transition& transition) const {
    using Mode = AnimatorController::Condition::Mode;
    // A transition without conditions passes this loop and so always holds.
    for (const auto& condition : transition.conditions) {
        const float value = parameters_.GetFloat(condition.parameter);
        // Both comparisons are strict: a value equal to the threshold meets neither Greater nor
        // the remaining less-than case.
        const bool holds = condition.mode == Mode::If        ? value != 0
                           : condition.mode == Mode::IfNot   ? value == 0
                           : condition.mode == Mode::Greater ? value > condition.threshold
                                                             : value < condition.threshold;
        if (!holds) return false;
    }
    return true;
}

void Animator::FollowTransitions() {
    using Type = AnimatorParameters::Type;
    for (const auto& transition : controller_->transitions) {
        // A negative source means the transition can start from any state. Skipping those that
        // lead to the current state keeps such a transition from restarting it each frame.
        if (transition.to == current_ || (transition.from >= 0 && transition.from != current_)) continue;
        if (!ConditionsHold(transition)) continue;
        // Triggers are used up only by the transition that is taken; one that failed its
        // conditions leaves them set for later. Bools and floats keep their values.
        for (const auto& condition : transition.conditions) {
            const int index = parameters_.IndexOf(condition.parameter);
            if (index >= 0 && parameters_.all()[static_cast<size_t>(index)].type == Type::Trigger)
                parameters_.SetValueAt(index, 0);
        }
        StartState(transition.to, transition.duration, 0);
        // At most one transition is taken per frame, so the order of the list is its priority.
        return;
    }
}

void Animator::Evaluate(float deltaTime) {
    if (!controller_ || current_ < 0 || current_ >= static_cast<int>(controller_->states.size())) return;
    FollowTransitions();
    auto advance = [&](int state, float& time) {
        const auto& entry = controller_->states[static_cast<size_t>(state)];
        const float length = Mathf::Max(entry.motion ? entry.motion->Length(parameters_) : 1.0f, 1e-3f);
        // Time is counted in lengths of the motion: at speed 1, a step of 0.5 s in a 2-second
        // motion adds 0.25. Looping states run on past 1, and the clip wraps the value when
        // sampled.
        time += deltaTime * entry.speed / length;
        if (entry.motion && !entry.motion->IsLooping()) time = Mathf::Min(time, 1.0f);
    };
    advance(current_, time_);
    if (previous_ >= 0) {
        advance(previous_, previousTime_);
        // A fade of 0.2 s gains 0.25 in a step of 0.05 s. Once it reaches 1 the previous state is
        // dropped before the pose is written, so that frame shows the current state alone.
        fade_ = fadeDuration_ > 0 ? Mathf::Min(1.0f, fade_ + deltaTime / fadeDuration_) : 1;
        if (fade_ >= 1) previous_ = -1;
    }
    WritePose();
    // Must follow WritePose, because it reads the bones' new world poses, and precede the
    // receiver, whose goals it would otherwise overwrite.
    HoldGoalsAtAnimatedPose();
    if (AnimatorIKReceiver* receiver = Receiver()) receiver->OnAnimatorIK(0);
    RunIK();
}

void Animator::WritePose() {
    pose_.Clear();
    const auto& current = controller_->states[static_cast<size_t>(current_)];
    // The two weights add up to 1: a fade of 0.25 samples the current state at 0.25 and the
    // previous one at 0.75.
    const float currentWeight = previous_ >= 0 ? fade_ : 1;
    if (current.motion) current.motion->Sample(parameters_, time_, currentWeight, pose_);
    if (previous_ >= 0) {
        const auto& previous = controller_->states[static_cast<size_t>(previous_)];
        if (previous.motion) previous.motion->Sample(parameters_, previousTime_, 1 - currentWeight, pose_);
    }
    pose_.Finish();
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (Transform* bone = bones_[i].get()) {
            bone->SetLocalPosition(restPosition_[i]);
            // With the rest on the left, the sampled rotation acts about the bone's axes at rest,
            // and an identity sample gives exactly the rest rotation.
            bone->SetLocalRotation(rest_[i] * pose_.rotations[i]);
        }
    }
}

// Goals are per frame: one the receiver does not set stays where the animation put the limb.
void Animator::HoldGoalsAtAnimatedPose() {
    for (size_t i = 0; i < goals_.size(); ++i) {
        if (Transform* end = bones_[static_cast<size_t>(limbs[i].end)].get()) {
            goals_[i].position = end->position();
            goals_[i].rotation = end->rotation();
        }
    }
}

// An explicit receiver is used even when disabled, and if it lacks the interface the result is
// null, with no search of the object's own components.
AnimatorIKReceiver* Animator::Receiver() const {
    if (Component* explicitReceiver = ikReceiver_.get())
        return dynamic_cast<AnimatorIKReceiver*>(explicitReceiver);
    for (const auto& component : gameObject().components()) {
        if (!component->enabled()) continue;
        if (auto* receiver = dynamic_cast<AnimatorIKReceiver*>(component.get())) return receiver;
    }
    return nullptr;
}

void Animator::RunIK() {
    for (size_t i = 0; i < goals_.size(); ++i) {
        const IKGoal& goal = goals_[i];
        Transform* upper = bones_[static_cast<size_t>(limbs[i].upper)].get();
        Transform* lower = bones_[static_cast<size_t>(limbs[i].lower)].get();
        Transform* end = bones_[static_cast<size_t>(limbs[i].end)].get();
        if (!upper || !lower || !end) continue;
        if (goal.positionWeight > 0) {
            // The animated middle joint, pushed out from the limb's line, keeps the bend plane.
            const Vector3 middle = lower->position();
            // The hint lies twice as far from the midpoint of the limb's ends as the joint does:
            // ends at (0,2,0) and (0,0,0) with the joint at (0,1,0.2) give (0,1,0.4).
            const Vector3 hint = middle + (middle - (upper->position() + end->position()) * 0.5f);
            TwoBoneIK::Solve(*upper, *lower, *end, goal.position, hint, goal.positionWeight);
        }
        // Rotation comes after the position solve, since turning the upper joints also turns the
        // hand or foot below them.
        if (goal.rotationWeight > 0)
            end->SetRotation(
                Quaternion::Slerp(end->rotation(), goal.rotation, Mathf::Clamp01(goal.rotationWeight)));
    }
}

}  // namespace engine
