/*
 * Checks how colliders join bodies, take their size from the transform, combine materials and
 * appear in debug drawing. Most tests build a small scene, step it and read positions or ray hits;
 * the material arithmetic is checked without a scene. The expected values follow from sizes and
 * friction set in the tests, so changing a shape means working out its numbers again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/PhysicsScene.h"
#include "platform/physics/DebugDraw.h"
#include "platform/physics/Physics.h"

using engine::BoxCollider;
using engine::GameObject;
using engine::PhysicMaterial;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class ColliderTest : public physics_test::PhysicsScene {};

TEST(PhysicMaterialCombine, TheStrongerModeOfTheTwoDecides) {
    using Combine = PhysicMaterial::Combine;
    // The pairs show the ranking: Minimum beats Average, Multiply beats Minimum and Maximum beats
    // Multiply. The third case gives 0.5 * 0.6 = 0.3, where Minimum would have given 0.5.
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineValues(0.2f, Combine::Average, 0.6f, Combine::Average), 0.4f);
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineValues(0.2f, Combine::Minimum, 0.6f, Combine::Average), 0.2f);
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineValues(0.5f, Combine::Minimum, 0.6f, Combine::Multiply), 0.3f);
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineValues(0.2f, Combine::Multiply, 0.6f, Combine::Maximum), 0.6f);
}

TEST_F(ColliderTest, ABodyAddedLaterTakesInTheCollidersBelowItAndGivesThemBackWhenItGoes) {
    auto* crate = GameObject::Create("crate");
    crate->transform().SetPosition({0, 5, 0});
    auto* lid = GameObject::Create("lid", &crate->transform());
    lid->transform().SetLocalPosition({0, 1, 0});
    // Both colliders are added before there is a body, so the later AddComponent<Rigidbody> has to
    // find them, the one on the child included.
    lid->AddComponent<BoxCollider>();
    crate->AddComponent<BoxCollider>();
    Step(10);
    EXPECT_EQ(lid->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

    auto* body = crate->AddComponent<Rigidbody>();
    EXPECT_EQ(lid->GetComponent<BoxCollider>()->attachedRigidbody(), body);
    // Two equal boxes centred at local y = 0 and y = 1 balance at 0.5; the crate's box alone would
    // give 0.
    EXPECT_NEAR(body->centerOfMass().y, 0.5f, 1e-4f);
    Step(10);
    EXPECT_LT(crate->transform().position().y, 5);
    RaycastHit hit;
    // The ray starts 10 above wherever the crate has fallen to, so it meets the lid before the
    // crate.
    ASSERT_TRUE(
        engine::Physics::Raycast(crate->transform().position() + Vector3{0, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.gameObject(), lid);
    EXPECT_EQ(hit.rigidbody(), body);

    body->SetEnabled(false);  // without its body the crate stays where it is, static
    const float height = crate->transform().position().y;
    Step(10);
    EXPECT_NEAR(crate->transform().position().y, height, 1e-6f);
    EXPECT_EQ(lid->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    ASSERT_TRUE(
        engine::Physics::Raycast(crate->transform().position() + Vector3{0, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.gameObject(), lid);
}

TEST_F(ColliderTest, ShapesFollowTheObjectsScaleAndTheirOwnSettings) {
    auto* box = GameObject::Create("box");
    box->transform().SetLocalScale({2, 3, 1});
    auto* collider = box->AddComponent<BoxCollider>();
    collider->SetCenter({0, 1, 0});
    // The centre moves to 1 * 3 = 3 and the half height becomes 0.5 * 3 = 1.5.
    EXPECT_NEAR(collider->bounds().max().y, 3 + 1.5f, 1e-3f);  // centre scaled too
    EXPECT_NEAR(collider->bounds().size().x, 2, 1e-3f);

    box->transform().SetLocalScale({1, 1, 1});
    // The new scale is brought to the collider by this call before the bounds are read; the
    // SetSize below shows in them without it.
    engine::Physics::SyncTransforms();
    EXPECT_NEAR(collider->bounds().max().y, 1.5f, 1e-3f);
    collider->SetSize({4, 4, 4});
    EXPECT_NEAR(collider->bounds().max().y, 3, 1e-3f);
}

// A box holds on a slope of 20 degrees if the friction exceeds tan(20) = 0.36. Minimum gives 0.05,
// which slides; Average gives (0.9 + 0.6) / 2 = 0.75, which holds.
TEST_F(ColliderTest, FrictionDecidesWhetherABoxSlidesDownASlope) {
    auto* slope = GameObject::Create("slope");
    slope->transform().SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(20, 0, 0));
    slope->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    struct Case {
        float friction;
        PhysicMaterial::Combine combine;  // against the slope's default 0.6
        bool slides;
    };
    float x = -10;
    for (const Case c : {Case{0.05f, PhysicMaterial::Combine::Minimum, true},
                         Case{0.9f, PhysicMaterial::Combine::Average, false}}) {
        // In the slope's own space its top is at y = 0.5, so a unit box centred at y = 1 starts
        // just touching it.
        Rigidbody* box = DynamicBox("box", slope->transform().TransformPoint({x, 1, 0}));
        box->SetRotation(Quaternion::Euler(20, 0, 0));
        box->GetComponent<BoxCollider>()->SetMaterial({c.friction, c.friction, 0, c.combine});
        // The first 30 steps let the box settle, so that movement from landing is not taken for
        // sliding.
        Step(30);
        const Vector3 start = box->position();
        Step(50);
        EXPECT_EQ((box->position() - start).magnitude() > 0.5f, c.slides) << c.friction;
        // The second box goes to x = 10, clear of the first, and still on the slope, which ends at
        // x = 20.
        x += 20;
    }
}

TEST_F(ColliderTest, BouncinessSendsABallBackUp) {
    Ground(0);
    Rigidbody* ball = DynamicSphere("ball", {0, 3, 0});
    PhysicMaterial rubber;
    rubber.bounciness = 0.9f;
    // Maximum lets the ball's 0.9 stand whatever lower bounciness the ground has.
    rubber.bounceCombine = PhysicMaterial::Combine::Maximum;
    ball->GetComponent<engine::SphereCollider>()->SetMaterial(rubber);
    float peakAfterBounce = 0;
    bool bounced = false;
    for (int i = 0; i < 120; ++i) {
        Step();
        // The peak is recorded from the first upward movement on; otherwise the starting height of
        // 3 would count as the peak.
        if (ball->velocity().y > 0) bounced = true;
        if (bounced) peakAfterBounce = std::max(peakAfterBounce, ball->position().y);
    }
    // The centre falls 2.5, from 3 to 0.5. An ideal bounce returns 0.9 * 0.9 = 0.81 of that, to
    // about 2.5, so 1.8 leaves room for losses in the simulation.
    EXPECT_GT(peakAfterBounce, 1.8f);
}

// Collects the lines of a debug sink.
struct LineSink : engine::DebugDraw {
    // Lines are counted, not kept, so the tests compare totals and set the count back to zero
    // between the parts they measure.
    int lines = 0;
    void Line(Vector3, Vector3, engine::Color) override { ++lines; }
};

TEST_F(ColliderTest, DebugDrawingShowsCastsContactsAndOutlines) {
    Ground(0);
    DynamicBox("box", {0, 0.5f, 0});
    LineSink sink;
    sink.categories = engine::DebugDraw::Contacts;
    engine::Physics::SetDebugDraw(&sink);
    engine::Physics::Raycast({5, 5, 0}, Vector3::down);
    EXPECT_EQ(sink.lines, 0);  // casts are switched off on this sink
    Step();
    EXPECT_GT(sink.lines, 0);

    sink.lines = 0;
    sink.categories = engine::DebugDraw::Casts;
    engine::Physics::Raycast({5, 5, 0}, Vector3::down);
    EXPECT_GE(sink.lines, 3);  // the ray, the hit and its normal
    sink.lines = 0;
    sink.categories = engine::DebugDraw::All;
    world.DrawColliders(sink);
    EXPECT_GE(sink.lines, 24);  // two boxes of twelve edges
    // The sink is a local variable, so the pointer to it must be withdrawn before the test
    // returns.
    engine::Physics::SetDebugDraw(nullptr);
}

}  // namespace
