// The frozen props and the per-layer draw distances, on small scenes: a prop stands out of the
// simulation until the player hits it, falls, and stands frozen at its place again once it is
// switched off and on; a camera's layers end at their own distances.
#include <gtest/gtest.h>

#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/LogCapture.h"
#include "world/LimitRenderDistance.h"
#include "world/UnfreezeManager.h"
#include "world/UnfreezeOnCollision.h"

namespace world_test {
namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
constexpr float kStep = 0.02f;

// The runtime and the physics world are members, so both exist before the constructor body creates
// any object. They are destroyed in reverse order, the world before the runtime.
class FrozenProps : public ::testing::Test {
protected:
    FrozenProps() {
        ground = GameObject::Create("Ground");
        // A box 2 high centred at -1 has its top at 0, so the cone, 1 high and centred at 0.5,
        // stands exactly on it.
        ground->transform().SetPosition({0, -1, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({100, 2, 100});
        props = GameObject::Create("Frozen Props");
        // A prop as the city builds it: a renderer, a collider and a body, out of the simulation.
        GameObject* cone = GameObject::Create("Cone", &props->transform());
        cone->transform().SetPosition(spawn);
        // The renderer starts switched off so that the first test can tell that the manager
        // switched it on.
        cone->AddComponent<engine::MeshRenderer>()->SetEnabled(false);
        cone->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1, 0.5f});
        body = cone->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        prop = cone->AddComponent<UnfreezeOnCollision>();
        props->AddComponent<UnfreezeManager>();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(kStep);
    }
    // A ball rolling into the prop from the side.
    void RollBallIntoProp(const char* tag) {
        GameObject* ball = GameObject::Create("Ball");
        ball->tag = tag;
        // The ball starts 3 units away at speed 12, so it arrives within a quarter of a second.
        // The 60 steps of 0.02 cover 1.2 seconds, which leaves time for the prop to fall.
        ball->transform().SetPosition(spawn + Vector3(-3, 0, 0));
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
        auto* ballBody = ball->AddComponent<Rigidbody>();
        ballBody->SetMass(200);
        ballBody->SetVelocity({12, 0, 0});
        Step(60);
    }

    const Vector3 spawn{0, 0.5f, 0};
    engine::Runtime runtime;
    engine::PhysicsWorld world;
    GameObject* ground = nullptr;
    GameObject* props = nullptr;
    Rigidbody* body = nullptr;
    UnfreezeOnCollision* prop = nullptr;
};

TEST_F(FrozenProps, TheMapOpeningShowsThemAndSeeingOneBringsItIntoTheSimulationFrozen) {
    Step();
    EXPECT_TRUE(prop->SelfRenderer->enabled()) << "shown by the manager, so cameras can see it";
    EXPECT_EQ(UnfreezeManager::Instance->UnfreezeRigidbodies.size(), 1u);
    // The visibility callbacks are called by hand, as the fixture has no camera. Once seen, the
    // body is no longer kinematic, but full constraints and no gravity hold it still until a hit.
    prop->OnBecameVisible();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(prop->SelfCollider->enabled());
    EXPECT_EQ(body->constraints(), Rigidbody::FreezeAll);
    EXPECT_FALSE(body->useGravity());
    prop->OnBecameInvisible();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(prop->SelfCollider->enabled());
}

TEST_F(FrozenProps, ThePlayerKnocksOneOverAndSwitchingItOffAndOnStandsItBack) {
    Step();
    prop->OnBecameVisible();
    RollBallIntoProp("Player");
    EXPECT_TRUE(prop->HasTriggered);
    EXPECT_TRUE(body->useGravity());
    EXPECT_EQ(body->constraints(), Rigidbody::None);
    EXPECT_GT((prop->transform().position() - spawn).magnitude(), 0.5f) << "knocked away";

    // Switching the object off and on must undo the hit completely: the flag, the constraints and
    // the position.
    prop->gameObject().SetActive(false);
    prop->gameObject().SetActive(true);
    EXPECT_FALSE(prop->HasTriggered);
    EXPECT_EQ(body->constraints(), Rigidbody::FreezeAll);
    EXPECT_LT((prop->transform().position() - spawn).magnitude(), 1e-4f) << "back at its place";
}

// The same ball with the same speed and mass, only without the player's tag, must leave the prop
// in place. This shows that the tag decides, not the force of the hit.
TEST_F(FrozenProps, OnlyThePlayerUnfreezesOne) {
    Step();
    prop->OnBecameVisible();
    RollBallIntoProp("Untagged");
    EXPECT_FALSE(prop->HasTriggered);
    EXPECT_LT((prop->transform().position() - spawn).magnitude(), 1e-3f);
}

TEST(RenderLimits, EachNamedLayerEndsAtItsDistanceAndAnUnknownNameIsSkipped) {
    engine::Runtime runtime;
    LogCapture log;
    engine::Layers::SetName(20, "Props");
    GameObject* object = GameObject::Create("Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    {
        // The list is filled before the batch's scope closes, and the distances are read only
        // afterwards.
        engine::Runtime::AwakeBatch batch;
        auto* limits = object->AddComponent<LimitRenderDistance>();
        limits->RenderLimitData = {{"Props", 150}, {"Nowhere", 50}};
    }
    EXPECT_EQ(camera->layerCullDistances()[20], 150);
    // Layers not in the list keep 0, so the unknown name "Nowhere" has not written its 50 to some
    // other layer.
    for (int layer = 0; layer < engine::Layers::Count; ++layer) {
        if (layer != 20) {
            EXPECT_EQ(camera->layerCullDistances()[size_t(layer)], 0) << layer;
        }
    }
    EXPECT_TRUE(log.Saw("Nowhere"));

    GameObject::Create("No Camera")->AddComponent<LimitRenderDistance>();
    EXPECT_TRUE(log.Saw("LimitRenderDistance was not attached to a camera!"));
    // Layer names are set through static calls and outlive this test's objects, so the name given
    // to layer 20 is undone for later tests.
    engine::Layers::ResetToDefaults();
}

}  // namespace
}  // namespace world_test
