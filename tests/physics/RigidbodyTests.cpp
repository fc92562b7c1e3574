#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsScene.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class RigidbodyTest : public physics_test::PhysicsScene {};

float Roll(Quaternion rotation) {
    float z = rotation.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST_F(RigidbodyTest, FallsUnderGravityAndComesToRestOnTheGround) {
    Rigidbody* ball = DynamicSphere("ball", {0, 20, 0});
    Step(50);
    EXPECT_NEAR(ball->velocity().y, -9.81f, 0.01f);
    EXPECT_NEAR(ball->position().y, 20 - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(ball->transform().position().y, ball->position().y, 1e-5f);

    Ground(0);
    Rigidbody* box = DynamicBox("box", {5, 2, 0});
    Step(150);
    EXPECT_NEAR(box->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->velocity().magnitude(), 0, 0.01f);
}

TEST_F(RigidbodyTest, WithoutGravityABodyKeepsItsVelocity) {
    Rigidbody* ball = DynamicSphere("ball", {0, 5, 0});
    ball->SetUseGravity(false);
    ball->SetVelocity({1, 0, 0});
    Step(50);
    EXPECT_NEAR(ball->position().x, 1, 1e-3f);
    EXPECT_NEAR(ball->position().y, 5, 1e-4f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirDefinition) {
    struct Case {
        Rigidbody::ForceMode mode;
        float expected;  // x velocity after one step of a 2 kg body given 10 along x
    };
    const Case cases[] = {{Rigidbody::ForceMode::Force, 10.0f / 2 * kStep},
                          {Rigidbody::ForceMode::Acceleration, 10 * kStep},
                          {Rigidbody::ForceMode::Impulse, 10.0f / 2},
                          {Rigidbody::ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        Rigidbody* body = DynamicBox("box", {0, 50, 0}, Vector3::one, 2);
        body->SetUseGravity(false);
        body->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(body->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        engine::Runtime::Current().DestroyImmediate(&body->gameObject());
    }
}

TEST_F(RigidbodyTest, ForcesOffTheCentreSpinAndRelativeForcesFollowTheBody) {
    Rigidbody* body = DynamicBox("box", {0, 50, 0});
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    // Pushed along x at a point above the centre: the box turns about -z.
    body->AddForceAtPosition({1, 0, 0}, body->position() + Vector3{0, 0.5f, 0},
                             Rigidbody::ForceMode::Impulse);
    Step();
    EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
    EXPECT_LT(body->angularVelocity().z, -0.1f);
    EXPECT_NEAR(body->angularVelocity().x, 0, 1e-5f);

    Rigidbody* turned = DynamicBox("turned", {10, 50, 0});
    turned->SetUseGravity(false);
    turned->SetRotation(Quaternion::Euler(0, 90, 0));
    turned->AddRelativeForce(Vector3::forward, Rigidbody::ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(turned->velocity().x, 1, 1e-4f);
    EXPECT_NEAR(turned->velocity().z, 0, 1e-4f);
}

TEST_F(RigidbodyTest, DragSlowsTheBodyStepByStep) {
    Rigidbody* body = DynamicSphere("ball", {0, 50, 0});
    body->SetUseGravity(false);
    body->SetDrag(1);
    body->SetVelocity({10, 0, 0});
    Step(50);
    EXPECT_NEAR(body->velocity().x, 10 / std::pow(1 + kStep, 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, CentreOfMassComesFromTheCollidersUntilSet) {
    auto* root = GameObject::Create("car");
    root->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 4});
    auto* cabin = GameObject::Create("cabin", &root->transform());
    cabin->transform().SetLocalPosition({0, 1, 0});
    cabin->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 2});
    auto* body = root->AddComponent<Rigidbody>();

    // Volumes 8 and 4: the centre sits a third of the way up to the cabin.
    EXPECT_NEAR(body->centerOfMass().y, 1.0f / 3, 1e-4f);
    body->SetCenterOfMass({0, -0.5f, 0});
    EXPECT_NEAR(body->worldCenterOfMass().y, -0.5f, 1e-4f);
    EXPECT_NEAR(body->position().y, 0, 1e-5f);  // the object stays where it was
    body->ResetCenterOfMass();
    EXPECT_NEAR(body->centerOfMass().y, 1.0f / 3, 1e-4f);

    // Pushing through the centre of mass moves the body without turning it.
    body->SetUseGravity(false);
    body->SetCenterOfMass({0, 0.8f, 0.5f});
    body->AddForceAtPosition({3, 0, 0}, body->worldCenterOfMass(), Rigidbody::ForceMode::Impulse);
    Step();
    EXPECT_NEAR(body->angularVelocity().magnitude(), 0, 1e-5f);
    EXPECT_GT(body->velocity().x, 0);
}

TEST_F(RigidbodyTest, FrozenLocalRotationIgnoresTorqueAboutThatAxisWhereverTheBodyFaces) {
    Rigidbody* body = DynamicBox("bike", {0, 50, 0}, {0.5f, 1, 2});
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->SetConstraints(Rigidbody::FreezeRotationZ);
    EXPECT_EQ(body->constraints(), Rigidbody::FreezeRotationZ);
    body->SetRotation(Quaternion::Euler(0, 90, 0));  // local z (roll) now points along world x

    body->AddTorque({5, 0, 0}, Rigidbody::ForceMode::Impulse);  // about the body's roll axis
    Step();
    EXPECT_NEAR(body->angularVelocity().magnitude(), 0, 1e-5f);

    body->AddTorque({0, 0, 5}, Rigidbody::ForceMode::Impulse);  // about the body's pitch axis
    Step();
    EXPECT_GT(body->angularVelocity().magnitude(), 0.1f);
    Step(25);
    // Still no roll after pitching and turning for a while.
    const Vector3 rollAxis = body->rotation() * Vector3::forward;
    EXPECT_NEAR(Vector3::Dot(body->angularVelocity(), rollAxis), 0, 1e-4f);
}

TEST_F(RigidbodyTest, FrozenRollStandsContactsOffButMoveRotationStillLeans) {
    Ground(0);
    Rigidbody* body = DynamicBox("bike", {0, 1.5f, 0}, {0.4f, 1, 2});
    body->SetConstraints(Rigidbody::FreezeRotationZ);
    body->SetRotation(Quaternion::Euler(0, 0, 30));  // leaning, resting on one edge once it lands
    Step(100);
    EXPECT_NEAR(Roll(body->rotation()), 30, 0.5f);

    // The game leans it on purpose; physics keeps the new angle.
    body->MoveRotation(body->rotation() * Quaternion::Euler(0, 0, -70));
    EXPECT_NEAR(Roll(body->rotation()), -40, 0.1f);
    Step(50);
    EXPECT_NEAR(Roll(body->rotation()), -40, 0.5f);

    // Unfrozen, the same body falls onto its side.
    body->SetConstraints(Rigidbody::None);
    Step(150);
    EXPECT_GT(std::fabs(Roll(body->rotation())), 80);
}

TEST_F(RigidbodyTest, FrozenPositionAxesHoldAlongTheBodysAxes) {
    Rigidbody* body = DynamicSphere("ball", {0, 10, 0});
    body->SetConstraints(Rigidbody::FreezePositionY);
    body->SetVelocity({2, 0, 0});
    Step(25);
    EXPECT_NEAR(body->position().y, 10, 1e-4f);
    EXPECT_NEAR(body->position().x, 1, 1e-3f);

    // Turned a quarter about z, the body's y axis lies along world x: now x is held and y falls.
    Rigidbody* turned = DynamicSphere("turned", {20, 10, 0});
    turned->SetConstraints(Rigidbody::FreezePositionY | Rigidbody::FreezeRotation);
    turned->SetRotation(Quaternion::Euler(0, 0, 90));
    turned->SetVelocity({3, 0, 0});
    Step(25);
    EXPECT_NEAR(turned->position().x, 20, 1e-3f);
    EXPECT_LT(turned->position().y, 9);

    Rigidbody* pinned = DynamicSphere("pinned", {40, 10, 0});
    pinned->SetConstraints(Rigidbody::FreezeAll);
    pinned->AddForce({100, 100, 0}, Rigidbody::ForceMode::Impulse);
    Step(10);
    EXPECT_NEAR((pinned->position() - Vector3{40, 10, 0}).magnitude(), 0, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreGravityAndPushWhatTheyMoveInto) {
    Ground(0);
    Rigidbody* pusher = DynamicBox("pusher", {0, 1, 0}, {1, 2, 4});
    pusher->SetIsKinematic(true);
    Rigidbody* ball = DynamicSphere("ball", {1.2f, 0.5f, 0});
    Step(10);
    EXPECT_NEAR(pusher->position().y, 1, 1e-6f);

    for (int i = 0; i < 25; ++i) {
        pusher->MovePosition(pusher->position() + Vector3{0.1f, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher->velocity().x, 5, 0.01f);  // 0.1 m per 0.02 s step
    EXPECT_GT(ball->position().x, pusher->position().x + 0.5f);
    EXPECT_GT(ball->velocity().x, 1);
}

TEST_F(RigidbodyTest, BodiesFallAsleepAtRestAndForcesWakeThem) {
    Ground(0);
    Rigidbody* box = DynamicBox("box", {0, 0.5f, 0});
    Step(200);
    EXPECT_TRUE(box->IsSleeping());
    box->AddForce({0, 300, 0}, Rigidbody::ForceMode::Impulse);
    EXPECT_FALSE(box->IsSleeping());
    Step();
    EXPECT_GT(box->position().y, 0.6f);

    box->Sleep();
    EXPECT_TRUE(box->IsSleeping());
    const float height = box->position().y;
    Step(5);
    EXPECT_NEAR(box->position().y, height, 1e-6f);
    box->WakeUp();
    Step(5);
    EXPECT_LT(box->position().y, height);
}

// Bodies at rest are left out of the step's bookkeeping; whatever wakes them must bring their
// transforms back to life: a ball hitting a sleeping crate, a frozen kinematic prop moved on, and
// a frozen prop let loose and struck.
TEST_F(RigidbodyTest, RestingBodiesFollowTheSimulationAgainOnceWoken) {
    Ground(0);
    Rigidbody* crate = DynamicBox("crate", {0, 0.5f, 0});
    Rigidbody* prop = DynamicBox("prop", {0, 0.5f, 10});
    prop->SetIsKinematic(true);
    prop->SetUseGravity(false);
    prop->SetConstraints(Rigidbody::FreezeAll);
    Rigidbody* loose = DynamicBox("loose", {0, 0.5f, 20});
    loose->SetIsKinematic(true);
    loose->SetConstraints(Rigidbody::FreezeAll);
    Step(150);
    ASSERT_TRUE(crate->IsSleeping());
    ASSERT_TRUE(prop->IsSleeping());
    ASSERT_TRUE(loose->IsSleeping());

    // A ball thrown at the sleeping crate knocks it along; its transform follows.
    Rigidbody* ball = DynamicSphere("ball", {-3, 0.5f, 0});
    ball->SetMass(20);
    ball->SetVelocity({12, 0, 0});
    Step(30);
    EXPECT_FALSE(crate->IsSleeping());
    EXPECT_GT(crate->transform().position().x, 0.5f);
    EXPECT_NEAR(crate->transform().position().x, crate->position().x, 1e-4f);

    // The frozen prop travels when moved and its velocity follows from the move.
    for (int i = 0; i < 10; ++i) {
        prop->MovePosition(prop->position() + Vector3{0.1f, 0, 0});
        Step();
    }
    EXPECT_NEAR(prop->transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(prop->velocity().x, 5, 0.01f);

    // Let loose, the frozen prop is struck and moves.
    loose->SetIsKinematic(false);
    loose->SetConstraints(Rigidbody::None);
    Rigidbody* striker = DynamicSphere("striker", {-3, 0.5f, 20});
    striker->SetMass(20);
    striker->SetVelocity({12, 0, 0});
    Step(30);
    EXPECT_GT(loose->transform().position().x, 0.5f);

    // Later, all three stand where the simulation left them.
    Step(200);
    for (Rigidbody* body : {crate, prop, loose}) {
        EXPECT_NEAR(Vector3::Distance(body->transform().position(), body->position()), 0, 1e-4f)
            << body->gameObject().name;
    }
}

// A step only looks at what was moved since the last one; what the game does by hand to resting
// bodies and static colliders must still reach the simulation.
TEST_F(RigidbodyTest, WhatTheGameDoesToRestingThingsStillReachesTheSimulation) {
    Ground(0);
    Rigidbody* crate = DynamicBox("crate", {0, 0.5f, 0});
    GameObject* lid = GameObject::Create("lid", &crate->transform());
    lid->transform().SetLocalPosition({0, 1, 0});
    lid->AddComponent<engine::BoxCollider>()->SetSize({1, 0.2f, 1});
    Rigidbody* carrier = DynamicBox("carrier", {10, 0.5f, 0});
    Rigidbody* rider = DynamicBox("rider", {10, 2, 0}, {0.2f, 0.2f, 0.2f});
    rider->transform().SetParent(&carrier->transform());
    rider->SetIsKinematic(true);
    GameObject* post = GameObject::Create("post");
    post->transform().SetPosition({20, 1, 0});
    post->AddComponent<engine::BoxCollider>();
    Step(200);
    ASSERT_TRUE(crate->IsSleeping());
    ASSERT_TRUE(carrier->IsSleeping());
    ASSERT_TRUE(rider->IsSleeping());
    engine::RaycastHit hit;

    // The sleeping crate moved by hand, and its child collider raised on its own.
    crate->transform().SetPosition({0, 0.5f, 5});
    lid->transform().SetLocalPosition({0, 2, 0});
    Step();
    EXPECT_NEAR(crate->position().z, 5, 1e-3f);
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 5}, Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "lid");
    EXPECT_NEAR(hit.point.y, 2.6f, 2e-3f);

    // A layer change of a resting collider, and of a static one.
    lid->SetLayer(engine::Layers::NameToLayer("Ignore Raycast"));
    post->SetLayer(engine::Layers::NameToLayer("Ignore Raycast"));
    engine::Physics::SyncTransforms();
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 5}, Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "crate");
    EXPECT_FALSE(engine::Physics::Raycast({20, 10, 0}, Vector3::down, hit, 8.6f));

    // The static post moved by hand.
    post->SetLayer(0);
    post->transform().SetPosition({30, 1, 0});
    engine::Physics::SyncTransforms();
    ASSERT_TRUE(engine::Physics::Raycast({30, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "post");

    // A sleeping kinematic child rides along with the body that carries it.
    carrier->SetVelocity({4, 0, 0});
    Step(25);
    EXPECT_GT(carrier->position().x, 11);
    // A step behind while it is carried (a step at 4 m/s is 8 cm), where it is carried once it stops.
    EXPECT_LT(Vector3::Distance(rider->position(), rider->transform().position()), 0.1f);
    EXPECT_NEAR(rider->transform().position().x, carrier->transform().position().x, 0.05f);
    Step(150);
    EXPECT_LT(Vector3::Distance(rider->position(), rider->transform().position()), 1e-3f);
}

TEST_F(RigidbodyTest, WithoutCollisionDetectionABodyFallsThroughButCastsStillHitIt) {
    Ground(0);
    Rigidbody* ghost = DynamicBox("ghost", {0, 3, 0});
    ghost->SetDetectCollisions(false);
    Step(50);
    EXPECT_LT(ghost->position().y, -1);

    ghost->SetUseGravity(false);
    ghost->SetVelocity(Vector3::zero);
    ghost->SetPosition({10, 5, 0});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({10, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.rigidbody(), ghost);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(RigidbodyTest, ContinuousDetectionStopsAFastBodyAtAThinWall) {
    auto* wall = GameObject::Create("wall");
    wall->transform().SetPosition({5, 0, 0});
    wall->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 10, 10});
    Rigidbody* bullet = DynamicSphere("bullet", {0, 0, 0}, 0.1f);
    bullet->SetUseGravity(false);
    bullet->SetCollisionDetectionMode(Rigidbody::CollisionDetection::Continuous);
    bullet->SetVelocity({300, 0, 0});  // 6 m per step
    Step(5);
    EXPECT_LT(bullet->position().x, 5);
}

TEST_F(RigidbodyTest, DepenetrationSpeedIsCapped) {
    Ground(0);
    Rigidbody* limited = DynamicBox("limited", {0, 0.2f, 0});  // half a metre into the ground
    limited->SetMaxDepenetrationVelocity(1);
    Rigidbody* free = DynamicBox("free", {5, 0.2f, 0});
    Step();
    EXPECT_LT(limited->position().y - 0.2f, 1.0f * kStep + 0.01f);
    EXPECT_GT(free->position().y - 0.2f, 3.0f * kStep);
}

TEST_F(RigidbodyTest, MovingTheTransformByHandTeleportsTheBody) {
    Rigidbody* ball = DynamicSphere("ball", {0, 10, 0});
    ball->SetUseGravity(false);
    ball->SetVelocity({1, 0, 0});
    Step();
    ball->transform().SetPosition({50, 10, 0});
    Step();
    EXPECT_NEAR(ball->position().x, 50 + kStep, 1e-4f);
    EXPECT_NEAR(ball->velocity().x, 1, 1e-5f);  // a teleport keeps the velocity

    // Static colliders follow their transforms too.
    GameObject* ground = Ground(0);
    ground->transform().SetPosition({0, -6, 0});
    engine::Physics::SyncTransforms();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, -5, 1e-3f);
}

// Moves its object in Update, as game code that places things by hand does.
class Placer : public engine::Component {
public:
    Vector3 target;
    bool active = false;

protected:
    void Update() override {
        if (active) transform().SetPosition(target);
    }
};

TEST_F(RigidbodyTest, InterpolationBlendsBetweenStepsWithoutFightingTheGame) {
    Rigidbody* smooth = DynamicSphere("smooth", {0, 10, 0});
    Rigidbody* plain = DynamicSphere("plain", {0, 20, 0});
    for (Rigidbody* body : {smooth, plain}) {
        body->SetUseGravity(false);
        body->SetVelocity({1, 0, 0});
    }
    smooth->SetInterpolation(Rigidbody::Interpolation::Interpolate);
    runtime.Frame(0.02f);  // one step: both bodies at x = 0.02
    runtime.Frame(0.01f);  // half a step later
    EXPECT_NEAR(plain->transform().position().x, 0.02f, 1e-5f);
    // Rendered half way between the last two steps (0 and 0.02): a step behind, never ahead.
    EXPECT_NEAR(smooth->transform().position().x, 0.01f, 1e-4f);
    EXPECT_NEAR(smooth->position().x, 0.02f, 1e-5f);
    runtime.Frame(0.005f);
    EXPECT_NEAR(smooth->transform().position().x, 0.015f, 1e-4f);
    runtime.Frame(0.005f);  // the second step runs
    EXPECT_NEAR(smooth->transform().position().x, 0.02f, 1e-4f);

    // A pose the game sets during the frame survives the blending, and becomes the body's pose.
    auto* placer = smooth->gameObject().AddComponent<Placer>();
    placer->target = {7, 7, 7};
    placer->active = true;
    runtime.Frame(0.005f);
    EXPECT_NEAR((smooth->transform().position() - placer->target).magnitude(), 0, 1e-5f);
    placer->active = false;
    runtime.Frame(0.02f);
    EXPECT_NEAR(smooth->position().x, 7 + kStep, 1e-3f);
}

TEST(PhysicsWorldLife, AWorldMadeAfterTheSceneTakesInWhatIsAlreadyThere) {
    engine::Runtime runtime;
    auto* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -1, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 2, 20});
    auto* ball = GameObject::Create("ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<engine::SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    runtime.Frame(0.02f);  // no world yet: nothing moves
    EXPECT_NEAR(body->position().y, 3, 1e-6f);
    {
        engine::PhysicsWorld world;
        for (int i = 0; i < 100; ++i) runtime.Frame(0.02f);
        EXPECT_NEAR(body->position().y, 0.5f, 0.02f);
    }
    // The world is gone: the scene lives on without it.
    ball->transform().SetPosition({0, 3, 0});
    runtime.Frame(0.02f);
    EXPECT_NEAR(ball->transform().position().y, 3, 1e-6f);
    EXPECT_FALSE(engine::Physics::Raycast({0, 10, 0}, Vector3::down));
}

}  // namespace
