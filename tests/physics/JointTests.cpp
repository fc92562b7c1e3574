/*
 * Checks that hinge and character joints keep a body pinned at its anchor while limiting how far
 * it swings, and that a jointed chain survives switching between kinematic and dynamic. The tests
 * place bodies with the fixture's helpers, set up the joints, give a starting velocity and then
 * step the world. Swings are judged by the largest angle seen along the way, joints by the
 * distance that should stay fixed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/PhysicsScene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"

using engine::CharacterJoint;
using engine::GameObject;
using engine::HingeJoint;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class JointTest : public physics_test::PhysicsScene {
protected:
    // A 1 m bar hanging below `top`, its upper end at the joint's anchor.
    Rigidbody* Bar(const std::string& name, Vector3 top) {
        // The centre goes half the length below the top: with top at y = 10 it is 9.5, so the
        // local anchor {0, 0.5, 0} lands on the top.
        Rigidbody* bar = DynamicBox(name, top - Vector3{0, 0.5f, 0}, {0.1f, 1, 0.1f});
        // Damping would shrink the swing that the lower bounds on the angles rely on.
        bar->SetAngularDrag(0);
        return bar;
    }
};

float AngleFromDown(const Rigidbody& bar, Vector3 anchor) {
    // In degrees and unsigned: 0 when hanging straight, 90 when level, the same to either side.
    return Vector3::Angle(bar.position() - anchor, Vector3::down);
}

TEST_F(JointTest, AHingeSwingsAboutItsAxisAroundTheAnchorWithinItsLimits) {
    const Vector3 anchor{0, 10, 0};
    Rigidbody* free = Bar("free", anchor);
    auto* hinge = free->gameObject().AddComponent<HingeJoint>();
    hinge->SetAnchor({0, 0.5f, 0});
    hinge->SetAxis(Vector3::forward);
    free->SetVelocity({4, 0, 0});  // swings out in the x-y plane

    const Vector3 limitedAnchor{5, 10, 0};
    Rigidbody* limited = Bar("limited", limitedAnchor);
    auto* stop = limited->gameObject().AddComponent<HingeJoint>();
    stop->SetAnchor({0, 0.5f, 0});
    stop->SetAxis(Vector3::forward);
    stop->SetLimits({-30, 30});
    stop->SetUseLimits(true);
    limited->SetVelocity({4, 0, 0});

    float freeMax = 0, limitedMax = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        EXPECT_NEAR((free->position() - anchor).magnitude(), 0.5f, 0.02f);
        EXPECT_NEAR(free->position().z, 0, 1e-3f);
        // The bar swings back, so the final pose alone could miss the peak.
        freeMax = std::max(freeMax, AngleFromDown(*free, anchor));
        limitedMax = std::max(limitedMax, AngleFromDown(*limited, limitedAnchor));
        EXPECT_LE(std::fabs(stop->angle()), 35);
    }
    EXPECT_GT(freeMax, 60);
    EXPECT_LT(limitedMax, 35);
    // Without a lower bound, a bar that barely moved would pass as limited.
    EXPECT_GT(limitedMax, 25);
}

TEST_F(JointTest, ACharacterJointKeepsALimbInsideItsSwingCone) {
    Rigidbody* shoulder = DynamicBox("shoulder", {0, 10, 0}, {0.4f, 0.2f, 0.4f});
    // Kinematic, so the arm's pull cannot move the support.
    shoulder->SetIsKinematic(true);
    // The shoulder is 0.2 m high around y = 10, so its underside, where the arm starts, is at 9.9.
    Rigidbody* arm = Bar("arm", {0, 9.9f, 0});
    auto* joint = arm->gameObject().AddComponent<CharacterJoint>();
    joint->SetConnectedBody(shoulder);
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetAxis(Vector3::down);
    joint->SetSwingAxis(Vector3::forward);
    joint->SetSwingLimits(20, 20);
    joint->SetTwistLimits(-10, 10);
    arm->SetVelocity({6, 0, 3});
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        widest = std::max(widest, AngleFromDown(*arm, {0, 9.9f, 0}));
        EXPECT_NEAR((arm->position() - Vector3{0, 9.9f, 0}).magnitude(), 0.5f, 0.02f);
    }
    EXPECT_GT(widest, 12);
    EXPECT_LT(widest, 24);
}

TEST_F(JointTest, ARagdollSwitchesBetweenKinematicAndDynamicAsASet) {
    Ground(0);
    // Three bones stacked upright, each joined to the one above; off (kinematic, no colliders) to start.
    std::vector<Rigidbody*> bones;
    for (int i = 0; i < 3; ++i) {
        // Centres at 3.5, 2.5 and 1.5 make the 1 m bones meet end to end, with the lowest end 1 m
        // above the ground.
        Rigidbody* bone = DynamicBox("bone", {0, 3.5f - i, 0}, {0.2f, 1, 0.2f});
        bones.push_back(bone);
        if (i > 0) {
            auto* joint = bone->gameObject().AddComponent<CharacterJoint>();
            joint->SetConnectedBody(bones[i - 1]);
            joint->SetAnchor({0, 0.5f, 0});
            joint->SetAxis(Vector3::down);
        }
    }
    // Flips the bones in one go, with no step in between, so the simulation never runs with half
    // the chain switched.
    auto setRagdoll = [&](bool on) {
        for (Rigidbody* bone : bones) {
            bone->SetMaxDepenetrationVelocity(1);
            bone->SetIsKinematic(!on);
            bone->GetComponent<engine::BoxCollider>()->SetEnabled(on);
        }
    };
    setRagdoll(false);
    Step(20);
    EXPECT_NEAR(bones[2]->position().y, 1.5f, 1e-5f);

    setRagdoll(true);
    bones[0]->SetVelocity({2, 0, 0});
    Step(150);
    EXPECT_LT(bones[0]->position().y, 1);  // collapsed onto the ground
    for (int i = 1; i < 3; ++i) {
        // Half a bone length, turned into world space, gives the end of each bone that should meet
        // its neighbour.
        const Vector3 upper = bones[i - 1]->position() + bones[i - 1]->rotation() * Vector3{0, -0.5f, 0};
        const Vector3 lower = bones[i]->position() + bones[i]->rotation() * Vector3{0, 0.5f, 0};
        EXPECT_LT((upper - lower).magnitude(), 0.05f) << i;  // still joined end to end
    }

    setRagdoll(false);
    const Vector3 held = bones[1]->position();
    Step(20);
    EXPECT_NEAR((bones[1]->position() - held).magnitude(), 0, 1e-5f);
}

}  // namespace
