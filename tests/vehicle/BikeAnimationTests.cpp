// The rider: when a contact is a crash, the ragdoll and the respawn, the IK hold on bars and pegs.
#include <vector>

#include "BikeRig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderRig.h"

namespace bike_test {
namespace {

using engine::Vector3;

class BikeAnimationTest : public BikeRig {
protected:
    void SetUp() override {
        Street();
        SpawnBike();
        Simulate(0.5f);
    }
    std::vector<engine::Rigidbody*> RagdollBodies() const {
        std::vector<engine::Rigidbody*> bodies;
        Rider().gameObject().GetComponentsInChildren(bodies, true);
        return bodies;
    }
    static float Distance(const engine::Transform* a, const engine::Transform* b) {
        return Vector3::Distance(a->position(), b->position());
    }
};

TEST_F(BikeAnimationTest, ASuddenSpeedChangeAfterAContactCrashes) {
    struct Case {
        float before, after;
        bool crashes;
    };
    // The threshold is max(10, speed / 4): 15 at 60 mph, 10 at 20 mph.
    for (const Case c : {Case{60, 45, true}, {60, 46, false}, {20, 10, true}, {20, 11, false}}) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        bike->CurrentGear = 2;  // riding forwards
        bike->Backwards = false;
        bike->Speed = c.before;
        UpdateOnly();
        Rider().OnBikeCrash(false);
        EXPECT_TRUE(Rider().IsEvaluatingCrash);
        bike->Speed = c.after;
        for (int i = 0; i < 4; ++i) UpdateOnly();
        EXPECT_EQ(bike->Crashed, c.crashes);
        EXPECT_FALSE(Rider().IsEvaluatingCrash) << "the window is three frames";
        Rider().Respawn();
        bike->Speed = 0;
    }
}

TEST_F(BikeAnimationTest, SandJumpsAndTheFirstSecondsNeverCrashOnSpeed) {
    bike->CurrentGear = 2;
    bike->Backwards = false;
    bike->Speed = 60;
    UpdateOnly();
    Rider().OnBikeCrash(true);
    EXPECT_FALSE(Rider().IsEvaluatingCrash) << "sand starts no evaluation";

    Rider().OnBikeCrash(false);
    vehicles->isJumpValidationActive = true;
    bike->Speed = 0;
    UpdateOnly();
    EXPECT_FALSE(Rider().IsEvaluatingCrash) << "a stunt jump being validated stops it at once";
    EXPECT_FALSE(bike->Crashed);
    vehicles->isJumpValidationActive = false;

    game->TimeSinceLevelEnter = 2.9f;
    Rider().DoCrash();
    EXPECT_FALSE(bike->Crashed) << "no crash in the first 3 s of a level";

    // Upside down, even sand crashes at once.
    game->TimeSinceLevelEnter = 100;
    bike->transform().SetRotation(engine::Quaternion::Euler(0, 0, 180));
    Rider().OnBikeCrash(true);
    EXPECT_TRUE(bike->Crashed);
}

TEST_F(BikeAnimationTest, CrashThrowsTheRiderAsARagdollAndTheRestTimeBringsItBack) {
    Drive(1);
    Simulate(3);
    const Vector3 riderLocal = Rider().transform().localPosition();
    Rider().DoCrash();
    EXPECT_TRUE(bike->Crashed);
    EXPECT_TRUE(game->isCrashed);
    EXPECT_EQ(Rider().transform().parent(), nullptr);
    EXPECT_FALSE(Rider().SelfAnimator->enabled());
    EXPECT_EQ(camera->ActiveFollowTarget.get(), rider->riderPelvisTransform.get());
    EXPECT_FLOAT_EQ(Rider().Timer, config->bikeAnimationSettings.restTime);
    const auto bodies = RagdollBodies();
    ASSERT_GE(bodies.size(), 10u);
    for (const engine::Rigidbody* body : bodies) {
        EXPECT_FALSE(body->isKinematic());
        EXPECT_FLOAT_EQ(body->maxDepenetrationVelocity(), 1);
        EXPECT_TRUE(body->gameObject().GetComponent<engine::Collider>()->enabled());
    }
    // Thrown forward with the bike's speed, onto the street, not through it.
    const float pelvisZ = rider->riderPelvisTransform->position().z;
    Simulate(1);
    EXPECT_GT(rider->riderPelvisTransform->position().z, pelvisZ + 1);
    Simulate(1.5f);
    EXPECT_GT(rider->riderPelvisTransform->position().y, 0);
    EXPECT_TRUE(bike->Crashed);

    Simulate(0.6f);  // past the rest time
    EXPECT_FALSE(bike->Crashed);
    EXPECT_FALSE(game->isCrashed);
    EXPECT_EQ(Rider().transform().parent(), config->riderSpawnTransform.get());
    EXPECT_LT(Vector3::Distance(Rider().transform().localPosition(), riderLocal), 1e-4f);
    EXPECT_TRUE(Rider().SelfAnimator->enabled());
    EXPECT_EQ(camera->ActiveFollowTarget.get(), config->camera3rdPersonTransform.get());
    for (const engine::Rigidbody* body : RagdollBodies()) EXPECT_TRUE(body->isKinematic());
    EXPECT_GT(Uprightness(), 0.999f);
    Simulate(0.5f);
    EXPECT_LT(Distance(rider->riderPelvisTransform.get(), config->riderSpawnTransform.get()), 0.05f)
        << "the skeleton is whole again on the seat";
}

TEST_F(BikeAnimationTest, HandsAndFeetHoldOnUntilSlowOrReversing) {
    const BikeAnimation::IKPointsClass& points = config->bikeAnimationSettings.IKPoints;
    engine::Animator& animator = *Rider().SelfAnimator;
    auto hand = [&](engine::HumanBone bone) { return animator.GetBoneTransform(bone); };
    using engine::HumanBone;
    constexpr float held = 0.02f, released = 0.05f;

    Drive(1);
    while (Speed() < 35) Frame();
    Simulate(0.2f);
    EXPECT_LT(Distance(hand(HumanBone::LeftHand), points.LeftHand.get()), held);
    EXPECT_LT(Distance(hand(HumanBone::RightHand), points.RightHand.get()), held);
    EXPECT_LT(Distance(hand(HumanBone::RightFoot), points.RightFoot.get()), held);
    EXPECT_LT(Distance(hand(HumanBone::LeftFoot), points.LeftFoot.get()), held);

    Drive(-1);  // slowing below 30 mph: the left foot goes down
    while (Speed() > 15) Frame();
    Frame();
    EXPECT_GT(Distance(hand(HumanBone::LeftFoot), points.LeftFoot.get()), released);
    EXPECT_LT(Distance(hand(HumanBone::RightFoot), points.RightFoot.get()), held);

    Simulate(4);  // reversing: the right hand and foot let go, the left hand holds
    ASSERT_LT(Rider().Speed, -1);
    EXPECT_LT(Distance(hand(HumanBone::LeftHand), points.LeftHand.get()), held);
    EXPECT_GT(Distance(hand(HumanBone::RightHand), points.RightHand.get()), released);
    EXPECT_GT(Distance(hand(HumanBone::RightFoot), points.RightFoot.get()), released);
}

TEST_F(BikeAnimationTest, AnimatorFollowsTheBike) {
    engine::Animator& animator = *Rider().SelfAnimator;
    Drive(1);
    while (Speed() < 60) Frame();
    Drive(1, 1);
    Simulate(0.5f);
    EXPECT_NEAR(animator.GetFloat("speed"), Speed(), 3);
    EXPECT_TRUE(animator.GetBool("grounded"));
    EXPECT_FLOAT_EQ(animator.GetFloat("right"), bike->Steer)
        << "above 50 mph the rider leans with the steering";
    Drive(1, 0, 1);
    Frame();
    EXPECT_FLOAT_EQ(animator.GetFloat("wheelie"), 1);
}

}  // namespace
}  // namespace bike_test

namespace bike_test {
namespace {

TEST_F(BikeRig, InTheGarageTheRiderStandsIdleWithoutTheBike) {
    game->ActiveMapID = GameManager::GarageMapId;
    auto* object = engine::GameObject::Create("Rider");
    object->SetActive(false);
    auto* rider = object->AddComponent<RiderConfig>();
    rider->riderObj = object;
    rider->riderTransform = &object->transform();
    engine::Animator& animator = RiderRig::AnimatorOf(*rider);  // as the rider model carries it
    EXPECT_TRUE(animator.IsInState(RiderAnimatorController::RidingState));
    object->SetActive(true);
    EXPECT_TRUE(animator.IsInState("Idle_NoBike"));
}

}  // namespace
}  // namespace bike_test
