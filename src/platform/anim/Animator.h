// The animator: plays an AnimatorController on a humanoid skeleton. Each frame, after physics has
// written the interpolated poses and before LateUpdate, it advances the current state (cross-fading
// from the previous one), follows the transitions whose conditions hold, writes the blended bone
// rotations (on top of the bones' rest rotations, the bones at their rest offsets, so a skeleton that
// a ragdoll pulled apart comes back whole), then runs the IK pass: its receiver's
// OnAnimatorIK sets goals, and hands and feet are pulled to them with two-bone IK.
//
// Disabling the component stops all of it (the bones keep their last pose); a ragdoll takes over.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanPose.h"
#include "platform/engine/Component.h"

namespace engine {

class AnimatorIKReceiver;

class Animator final : public Component {
public:
    enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

    Animator();
    ~Animator() override;

    // ---- set-up
    // Also resets the parameters to the controller's defaults and enters its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    // Binds each humanoid bone to the transform below `root` named as HumanBoneName gives (once, at
    // build time) and remembers the rest rotations the clips are relative to.
    void BindBones(Transform& root);
    void SetBone(HumanBone bone, Transform* transform);
    // With the rest rotation given (the skeleton's build pose), when it is shown in another pose now.
    void SetBone(HumanBone bone, Transform* transform, Quaternion restRotation);
    Transform* GetBoneTransform(HumanBone bone) const;
    // Who hears OnAnimatorIK: this component (it must implement AnimatorIKReceiver). When unset, the
    // first receiver among the components of the animator's own object.
    void SetIKReceiver(Component* receiver) { ikReceiver_ = receiver; }

    // ---- parameters
    void SetFloat(std::string_view name, float value) { parameters_.SetFloat(name, value); }
    float GetFloat(std::string_view name) const { return parameters_.GetFloat(name); }
    void SetBool(std::string_view name, bool value) { parameters_.SetBool(name, value); }
    bool GetBool(std::string_view name) const { return parameters_.GetBool(name); }
    void SetTrigger(std::string_view name) { parameters_.SetTrigger(name); }
    void ResetTrigger(std::string_view name) { parameters_.ResetTrigger(name); }
    const AnimatorParameters& parameters() const { return parameters_; }

    // ---- states
    // Jumps to the state at once; unknown names are ignored.
    void Play(std::string_view stateName, float normalizedTime = 0);
    void CrossFade(std::string_view stateName, float duration);
    int currentState() const { return current_; }
    bool IsInState(std::string_view stateName) const;
    float normalizedTime() const { return time_; }

    // ---- IK goals (world space), set from OnAnimatorIK. Positions and rotations start each frame at
    // the animated pose (a goal left unset holds the limb where the animation put it); weights 0..1
    // persist until changed.
    void SetIKPosition(AvatarIKGoal goal, Vector3 position) { Goal(goal).position = position; }
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation) { Goal(goal).rotation = rotation; }
    void SetIKPositionWeight(AvatarIKGoal goal, float weight) { Goal(goal).positionWeight = weight; }
    void SetIKRotationWeight(AvatarIKGoal goal, float weight) { Goal(goal).rotationWeight = weight; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].rotationWeight; }

    // One frame of animation and IK (the animation system calls this; tests may too).
    void Evaluate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct IKGoal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    static size_t Index(AvatarIKGoal goal) { return static_cast<size_t>(goal); }
    IKGoal& Goal(AvatarIKGoal goal) { return goals_[Index(goal)]; }

    void FollowTransitions();
    bool ConditionsHold(const AnimatorController::Transition& transition) const;
    void StartState(int state, float duration, float normalizedTime);
    void WritePose();
    void HoldGoalsAtAnimatedPose();
    void RunIK();
    AnimatorIKReceiver* Receiver() const;

    std::shared_ptr<const AnimatorController> controller_;
    AnimatorParameters parameters_;
    std::array<Handle<Transform>, HumanBoneCount> bones_{};
    std::array<Quaternion, HumanBoneCount> rest_{};
    std::array<Vector3, HumanBoneCount> restPosition_{};
    std::array<IKGoal, 4> goals_{};
    Handle<Component> ikReceiver_;

    int current_ = -1;
    float time_ = 0;  // normalised time of the current state
    int previous_ = -1;
    float previousTime_ = 0;
    float fade_ = 1, fadeDuration_ = 0;  // progress of the cross-fade into the current state
    HumanPose pose_, previousPose_;
};

}  // namespace engine
