// The animation module: clips, blend trees, parameters and transitions, two-bone IK, the IK pass and
// the animator's place in the frame (after physics has written the drawn poses).
#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorIKReceiver.h"
#include "platform/anim/BlendTree.h"
#include "platform/anim/Ragdoll.h"
#include "platform/anim/TwoBoneIK.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::BlendTree;
using engine::HumanBone;
using engine::Quaternion;
using engine::Vector3;

// Euler angles can come back as 340 for a bend of -20. DeltaAngle folds them into the range around
// zero, so backward bends compare as negative numbers.
float AngleX(Quaternion q) {
    return engine::Mathf::DeltaAngle(0, q.eulerAngles().x);
}

// A single key at time 0 gives the same pose at every moment, so tests that use this clip measure
// blend weights without having to mind the playing time.
std::shared_ptr<AnimationClip> Bend(const char* name, float degrees, float length = 1) {
    auto clip = std::make_shared<AnimationClip>(name, length, true);
    clip->KeyEuler(HumanBone::Spine, 0, degrees, 0, 0);
    return clip;
}

TEST(AnimationClipTest, InterpolatesKeysAndLoops) {
    AnimationClip clip("swing", 2, true);
    // The finished swing goes from 0 to 40 degrees in 2 seconds, 20 degrees a second: 10 at 0.5
    // seconds and 30 at 1.5.
    clip.KeyEuler(HumanBone::Spine, 0, 0, 0, 0).KeyEuler(HumanBone::Spine, 2, 40, 0, 0);
    clip.KeyEuler(HumanBone::Spine, 1, 20, 0, 0);  // out of order: kept sorted
    EXPECT_NEAR(AngleX(clip.Evaluate(HumanBone::Spine, 0.5f)), 10, 1e-3f);
    EXPECT_NEAR(AngleX(clip.Evaluate(HumanBone::Spine, 1.5f)), 30, 1e-3f);
    // Evaluate takes seconds and does not wrap, even though the clip loops; the looping happens in
    // Sample.
    EXPECT_NEAR(AngleX(clip.Evaluate(HumanBone::Spine, 5)), 40, 1e-3f) << "holds its last key";
    EXPECT_EQ(clip.Evaluate(HumanBone::Head, 1), Quaternion::identity) << "bones without keys rest";

    engine::HumanPose pose;
    pose.Clear();
    // Sample counts time in whole loops: 1.25 wraps to 0.25, which is 0.5 seconds of this 2-second
    // clip and so 10 degrees. Clear before it and Finish after it frame the gathering of weighted
    // rotations.
    clip.Sample({}, 1.25f, 1, pose);  // a quarter into the second loop
    pose.Finish();
    EXPECT_NEAR(AngleX(pose.rotations[static_cast<size_t>(HumanBone::Spine)]), 10, 1e-2f);
}

TEST(BlendTreeTest, NeighboursShareTheWeightAndTheEndsHold) {
    BlendTree tree("speed");
    // The children are added out of order on purpose. The weights come back by rising threshold,
    // 0, 20 and 50, not in the order of adding.
    tree.Add(50, Bend("fast", 40)).Add(0, Bend("idle", 0)).Add(20, Bend("ride", 10));
    struct Case {
        float value;
        std::vector<float> weights;
    };
    std::vector<float> weights;
    // Between two thresholds the share is linear: 35 lies half way from 20 to 50, so ride and fast
    // get 0.5 each. Values beyond either end give the outermost child the full weight.
    for (const Case& c : {Case{-5, {1, 0, 0}},
                          {0, {1, 0, 0}},
                          {10, {0.5f, 0.5f, 0}},
                          {35, {0, 0.5f, 0.5f}},
                          {50, {0, 0, 1}},
                          {90, {0, 0, 1}}}) {
        tree.Weights(c.value, weights);
        ASSERT_EQ(weights.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-5f) << c.value << " child " << i;
    }

    // Nested trees blend over two parameters.
    BlendTree outer("right");
    // The outer tree holds a copy of the first one as its child at 0, so one sample has to look up
    // both parameters by name.
    outer.Add(0, std::make_shared<BlendTree>(tree)).Add(1, Bend("lean", 80));
    engine::AnimatorParameters parameters;
    parameters.Add("speed", engine::AnimatorParameters::Type::Float, 10);
    parameters.Add("right", engine::AnimatorParameters::Type::Float, 0.5f);
    engine::HumanPose pose;
    pose.Clear();
    outer.Sample(parameters, 0, 1, pose);
    pose.Finish();
    // Speed 10 lies half way between idle and ride and gives 5 degrees; right 0.5 then mixes that
    // evenly with 80, which makes 42.5. The wide margin is there because blending rotations is not
    // exactly averaging their angles.
    EXPECT_NEAR(AngleX(pose.rotations[static_cast<size_t>(HumanBone::Spine)]), (5 + 80) * 0.5f, 1.5f);
}

TEST(TwoBoneIKTest, ReachesTargetsInReachAndPointsAtTheRest) {
    engine::Runtime runtime;
    auto* upper = engine::GameObject::Create("Upper");
    auto* lower = engine::GameObject::Create("Lower", &upper->transform());
    // Two bones of 0.4 hang straight down from the origin, so the chain reaches 0.8 at most.
    lower->transform().SetLocalPosition({0, -0.4f, 0});
    auto* end = engine::GameObject::Create("End", &lower->transform());
    end->transform().SetLocalPosition({0, -0.4f, 0});

    // This target is about 0.58 from the origin, inside the reach, so the joint has to bend to
    // meet it.
    const Vector3 target{0.3f, -0.4f, 0.3f};
    const Vector3 hint{0, -0.4f, 1};  // the knee bends forwards
    engine::TwoBoneIK::Solve(upper->transform(), lower->transform(), end->transform(), target, hint, 1);
    EXPECT_LT(Vector3::Distance(end->transform().position(), target), 1e-3f);
    // The upper bone starts at the origin, so the lower joint's distance from there is the upper
    // bone's length.
    EXPECT_NEAR(Vector3::Distance(lower->transform().position(), Vector3::zero), 0.4f, 1e-4f)
        << "bones keep length";
    EXPECT_GT(lower->transform().position().z, 0.2f) << "bent towards the hint";

    // At a distance of 2 the target is beyond the reach of 0.8. The chain can only straighten
    // along z and end at 0.8.
    const Vector3 far{0, 0, 2};
    engine::TwoBoneIK::Solve(upper->transform(), lower->transform(), end->transform(), far, hint, 1);
    EXPECT_NEAR(Vector3::Distance(end->transform().position(), {0, 0, 0.8f}), 0, 2e-2f)
        << "out of reach: stretched towards it";

    const Vector3 before = end->transform().position();
    // The target is one the chain could reach, so any influence left at weight 0 would show as a
    // movement.
    engine::TwoBoneIK::Solve(upper->transform(), lower->transform(), end->transform(), target, hint, 0);
    EXPECT_EQ(end->transform().position(), before) << "weight 0 leaves the chain alone";
}

// A skeleton with one leg, an animator with two states and a transition on a trigger.
class AnimatorTest : public ::testing::Test, public engine::AnimatorIKReceiver {
protected:
    void SetUp() override {
        root = engine::GameObject::Create("Rider");
        // The object names are what BindBones has to go by when it matches the skeleton to human
        // bones.
        auto* hips = engine::GameObject::Create("Hips", &root->transform());
        auto* spine = engine::GameObject::Create("Spine", &hips->transform());
        spine->transform().SetLocalRotation(
            Quaternion::Euler(0, 30, 0));  // a rest rotation the clips build on
        auto* thigh = engine::GameObject::Create("LeftUpperLeg", &hips->transform());
        auto* shin = engine::GameObject::Create("LeftLowerLeg", &thigh->transform());
        // Thigh and shin are 0.45 long each, so the foot hangs 0.9 below the hip and can be pinned
        // anywhere within that distance.
        shin->transform().SetLocalPosition({0, -0.45f, 0});
        foot = engine::GameObject::Create("LeftFoot", &shin->transform());
        foot->transform().SetLocalPosition({0, -0.45f, 0});

        auto controller = std::make_shared<AnimatorController>();
        controller->parameters.Add("bend", engine::AnimatorParameters::Type::Float);
        controller->parameters.Add("jump", engine::AnimatorParameters::Type::Trigger);
        auto tree = std::make_shared<BlendTree>("bend");
        // The parameter runs from 0 to 1 and the spine bends from 0 to 60 degrees with it, so 0.5
        // should give 30.
        tree->Add(0, Bend("straight", 0)).Add(1, Bend("bent", 60));
        const int ride = controller->AddState("Ride", tree);
        const int air = controller->AddState("Air", Bend("air", -20));
        // The cross-fade takes 0.5 seconds, on which the frame lengths in the tests depend.
        controller->AddTransition(ride, air, {{"jump", AnimatorController::Condition::Mode::If, 0}}, 0.5f);
        animator = root->AddComponent<Animator>();
        // Binding comes after the skeleton is complete and the spine has its rest rotation, since
        // the clips' rotations are applied on top of that rest.
        animator->BindBones(root->transform());
        animator->SetController(controller);
    }

    void OnAnimatorIK(int) override {
        ++ikCalls;
        animator->SetIKPositionWeight(Animator::AvatarIKGoal::LeftFoot, footWeight);
        // The weight is set on each pass but the goal only when pinFoot is on, so a test can have
        // full weight with no goal given.
        if (pinFoot) animator->SetIKPosition(Animator::AvatarIKGoal::LeftFoot, footTarget);
    }

    float SpineBend() const {
        const Quaternion rest = Quaternion::Euler(0, 30, 0);
        // The spine's local rotation is the rest rotation times the clip's. Multiplying by the
        // inverse rest on the left leaves the clip's bend alone.
        return AngleX(Quaternion::Inverse(rest) *
                      animator->GetBoneTransform(HumanBone::Spine)->localRotation());
    }

    // Members are built in this order and destroyed in reverse, so the animation system lives
    // entirely within the runtime's lifetime.
    engine::Runtime runtime;
    engine::AnimationSystem system;
    engine::GameObject* root = nullptr;
    engine::GameObject* foot = nullptr;
    Animator* animator = nullptr;
    int ikCalls = 0;
    float footWeight = 0;
    bool pinFoot = false;
    Vector3 footTarget;
};

TEST_F(AnimatorTest, ParametersDriveTheBlendAndATriggerCrossFadesOnce) {
    animator->SetFloat("bend", 0.5f);
    runtime.Frame(1 / 60.0f);
    EXPECT_TRUE(animator->IsInState("Ride"));
    EXPECT_NEAR(SpineBend(), 30, 0.5f) << "half way between the two clips, on top of the rest rotation";
    animator->SetFloat("unknown", 3);  // ignored
    EXPECT_EQ(animator->GetFloat("unknown"), 0);

    animator->SetTrigger("jump");
    // A quarter of a second is half of the fade from 30 to -20, so the bend is somewhere near 5.
    // The bounds below only demand that it has clearly left both ends.
    runtime.Frame(0.25f);
    EXPECT_TRUE(animator->IsInState("Air"));
    EXPECT_FALSE(animator->GetBool("jump")) << "the transition consumed the trigger";
    EXPECT_GT(SpineBend(), -20 + 1);  // half way through the fade
    EXPECT_LT(SpineBend(), 30 - 1);
    // Together with the frame before, 0.55 seconds have passed, so the fade of 0.5 is over and the
    // air clip stands alone.
    runtime.Frame(0.3f);
    EXPECT_NEAR(SpineBend(), -20, 0.5f);

    animator->SetEnabled(false);
    // Ride would bend the spine to 30 degrees, so an animator that still wrote to the bones would
    // be noticed.
    animator->Play("Ride");
    runtime.Frame(1 / 60.0f);
    EXPECT_NEAR(SpineBend(), -20, 0.5f) << "a disabled animator leaves the bones alone";
}

// The fixture hears the IK pass through a component on the animator's object.
struct ForwardIK : engine::Component, engine::AnimatorIKReceiver {
    // This has to be set before the first frame, because the IK pass calls straight through it.
    engine::AnimatorIKReceiver* to = nullptr;
    void OnAnimatorIK(int layer) override { to->OnAnimatorIK(layer); }
};

TEST_F(AnimatorTest, TheIKPassPinsAGoalAndAnUnsetGoalKeepsTheAnimatedPose) {
    root->AddComponent<ForwardIK>()->to = this;
    // The position is taken before any frame has run. The clips move only the spine and the leg
    // hangs from the hips, so the animated foot stays where it was built.
    const Vector3 animated = foot->transform().position();
    footWeight = 1;
    runtime.Frame(1 / 60.0f);
    EXPECT_EQ(ikCalls, 1);
    EXPECT_LT(Vector3::Distance(foot->transform().position(), animated), 1e-4f) << "weight 1, goal unset";

    pinFoot = true;
    // The new goal is about 0.67 from the hip, within the leg's 0.9, so the foot can meet it
    // exactly.
    footTarget = animated + Vector3{0, 0.3f, 0.3f};
    runtime.Frame(1 / 60.0f);
    EXPECT_LT(Vector3::Distance(foot->transform().position(), footTarget), 1e-3f);
}

// The animator runs after physics has written the interpolated pose, so IK goals on a moving body never
// lag a step behind what is drawn.
TEST(AnimationSystemTest, AnimatesAfterPhysicsHasWrittenTheDrawnPoses) {
    // The order sets up the nesting of lifetimes: the runtime is created first and destroyed last,
    // around both systems.
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::AnimationSystem animation;
    auto* car = engine::GameObject::Create("Car");
    car->AddComponent<engine::BoxCollider>();
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    // With interpolation the drawn pose differs from the last physics step, which makes the order
    // of writing and reading visible.
    body->SetInterpolation(engine::Rigidbody::Interpolation::Interpolate);
    body->SetVelocity({0, 0, 10});

    struct Probe : engine::Component, engine::AnimatorIKReceiver {
        engine::Transform* watched = nullptr;
        Vector3 seen;
        // Records where the car is at the moment of the IK pass, for comparison with where it
        // stands once the frame is over.
        void OnAnimatorIK(int) override { seen = watched->position(); }
    };
    auto* rider = engine::GameObject::Create("Rider");
    auto* animator = rider->AddComponent<Animator>();
    auto* probe = rider->AddComponent<Probe>();
    probe->watched = &car->transform();
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Idle", Bend("idle", 0));
    animator->SetController(controller);
    for (int i = 0; i < 7; ++i) {
        runtime.Frame(1 / 60.0f);
        // At 10 units a second the car moves about 0.17 per frame, so an IK pass that ran before
        // the pose was written would see a clearly different position. The comparison can be exact
        // because both read the same transform.
        EXPECT_EQ(probe->seen, car->transform().position()) << "frame " << i;
    }
    // Makes sure that the car has moved at all; the equality above would also hold for one
    // standing still.
    EXPECT_GT(probe->seen.z, 0.5f);
}

TEST(RagdollTest, BuildsKinematicBodiesJoinedAlongTheSkeleton) {
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    auto* root = engine::GameObject::Create("Rider");
    auto* hips = engine::GameObject::Create("Hips", &root->transform());
    auto* chest = engine::GameObject::Create("Chest", &hips->transform());
    chest->transform().SetLocalPosition({0, 0.3f, 0});
    auto* neck = engine::GameObject::Create("Neck", &chest->transform());
    neck->transform().SetLocalPosition({0, 0.25f, 0});
    engine::GameObject::Create("Head", &neck->transform())->transform().SetLocalPosition({0, 0.1f, 0});
    auto* animator = root->AddComponent<Animator>();
    animator->BindBones(root->transform());

    // The neck gets no body of its own, so the count is 3 although four bones are present.
    EXPECT_EQ(engine::Ragdoll::Build(engine::Ragdoll::Humanoid(*animator, 80), 0), 3)
        << "hips, chest and head; the missing limbs are skipped";
    EXPECT_EQ(engine::Ragdoll::Build(engine::Ragdoll::Humanoid(*animator, 80), 0), 0) << "built once";
    auto* chestBody = chest->GetComponent<engine::Rigidbody>();
    ASSERT_NE(chestBody, nullptr);
    EXPECT_TRUE(chestBody->isKinematic());
    // The chest carries a quarter of the total mass of 80, which is 20.
    EXPECT_NEAR(chestBody->mass(), 80 * 0.25f, 1e-3f);
    ASSERT_NE(chest->GetComponent<engine::CharacterJoint>(), nullptr);
    // A joint belongs to the child and names its parent's body, so the chest is tied to the hips
    // and not the other way round.
    EXPECT_EQ(chest->GetComponent<engine::CharacterJoint>()->connectedBody(),
              hips->GetComponent<engine::Rigidbody>());
}

}  // namespace
