/*
 * Exercises one traffic car from its driving inputs through damage to its return to the lane.
 * SpawnCar must run first, as it builds the road, starts traffic and sets the car pointer the
 * tests share. Most tests then write the handler's state by hand and call a single stage directly,
 * which keeps the expected numbers exact; the later ones step whole frames so that traffic and
 * handler act together. A hit changes both the handler and the shared traffic state, so tests with
 * several cases restore both in between.
 */
#include "traffic/AICarHandler.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "traffic/TrafficWorld.h"
#include "traffic/VehicleTrafficData.h"
#include "world/CityNavMesh.h"
#include "world/WorldLayers.h"

namespace traffic_test {
namespace {

class AICarHandlerTest : public TrafficWorld {
protected:
    // One car on a long lane facing +z, with the player 40 units to its side (mode 0).
    AICarHandler& SpawnCar(Runtime::ActionWhenHit whenHit = Runtime::ActionWhenHit::FleeFromPlayer) {
        // The player can be placed beside the car only after StartTraffic has given the car a
        // wantedPosition, so it waits far off until then. The settings on the runtime are made
        // before traffic starts.
        player->transform().SetPosition({0, 0, -5000});
        AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
        MakeRuntime(1).trafficActionWhenHit = whenHit;
        traffic->vehicleMaxSpeed = 0;
        StartTraffic();
        EXPECT_EQ(traffic->vehicleObjectsCount, 1);
        car = &traffic->vehicleObjects[0];
        player->transform().SetPosition(car->wantedPosition + Vector3{40, 0, 0});
        Step();
        return *car->carHandler;
    }

    // A contact from the player's side with the given impact strength along the normal.
    engine::Collision PlayerContact(float strength, int contacts = 1) {
        engine::Collision collision;
        collision.gameObject = player;
        // The velocity and the normal both point along -z, so their dot product equals strength:
        // 30 is an impact of 30, and a negative value means the two bodies are moving apart.
        collision.relativeVelocity = {0, 0, -strength};
        collision.contactCount = contacts;
        collision.contactPoints[0].point = car->wantedPosition + Vector3{0, 0.5f, 2};
        collision.contactPoints[0].normal = {0, 0, -1};
        return collision;
    }

    bool AnySparkShown() const {
        for (const auto& spark : traffic->sparkPool)
            if (spark.obj && spark.obj->activeSelf()) return true;
        return false;
    }

    // Points into traffic->vehicleObjects and stays null until SpawnCar has run.
    VehicleTrafficData* car = nullptr;
};

TEST_F(AICarHandlerTest, TheSteeringAndThrottleLaw) {
    AICarHandler& ai = SpawnCar();
    // With the car at the origin and unrotated, the world targets in the table are also offsets
    // from the car, so +x is its right and +z straight ahead.
    ai.transform().SetPositionAndRotation(Vector3::zero, engine::Quaternion::identity);
    float distance = 0;
    // A whisker of -1 has hit nothing; other values are the distance to the obstacle, with the
    // middle whisker second. Steering runs from -1 for left to 1 for right.
    const struct {
        const char* what;
        Vector3 target;
        float speed;
        std::vector<float> whiskers;
        float steering, throttle;
    } cases[] = {
        {"no obstacle, target to the right, standing", {10, 0, 0}, 0, {-1, -1, -1}, 1, 1},
        {"no obstacle, full lock at the top speed", {10, 0, 0}, 80, {-1, -1, -1}, 1, -1},
        {"straight ahead above the top speed", {0, 0, 50}, 90, {-1, -1, -1}, 0, 0},
        {"above the top speed with an obstacle close", {0, 0, 50}, 90, {5, -1, -1}, 1, 1},
        {"target to the left", {-10, 0, 0}, 0, {-1, -1, -1}, -1, 1},
    };
    for (const auto& c : cases) {
        // Inputs also holds the reversing state and its timer, so it is cleared to keep one case
        // from affecting the next.
        ai.Inputs = {};
        ai.Inputs.Speed = c.speed;
        ai.raycastHitDistance = c.whiskers;
        ai.AIInputCalculation(c.target, distance);
        EXPECT_NEAR(ai.Inputs.InputHorizontal, c.steering, 1e-4f) << c.what;
        EXPECT_NEAR(ai.Inputs.InputAcceleration, c.throttle, 1e-4f) << c.what;
    }
    // The distance is written by each call, so this is the last case's: from the origin to (-10,
    // 0, 0).
    EXPECT_NEAR(distance, 10, 1e-4f);
}

TEST_F(AICarHandlerTest, StuckAgainstAWallItReversesWithInvertedSteeringForTwoSeconds) {
    AICarHandler& ai = SpawnCar();
    ai.transform().SetPositionAndRotation(Vector3::zero, engine::Quaternion::identity);
    ai.Inputs = {};
    ai.raycastHitDistance = {-1, 4, -1};  // the middle whisker at 4 units
    float distance = 0;
    // Adding 0.99 before the cut rounds a fractional number of steps up: a Dt of 0.02 gives 12.5 +
    // 0.99, so 13 calls. The loop makes one call fewer, and the next one must tip the car into
    // reverse.
    const int quarterSecond = static_cast<int>(0.25f / Dt + 0.99f);
    for (int i = 0; i < quarterSecond - 1; ++i) ai.AIInputCalculation({10, 0, 50}, distance);
    EXPECT_FALSE(ai.Inputs.WantToReverse);
    ai.AIInputCalculation({10, 0, 50}, distance);
    ASSERT_TRUE(ai.Inputs.WantToReverse);
    // The timer still holds its full two seconds, so the call that starts the reversing does not
    // count down from it.
    EXPECT_FLOAT_EQ(ai.Inputs.WantToReverseTimer, 2);
    EXPECT_FLOAT_EQ(ai.Inputs.InputAcceleration, -1);
    // Blocked ahead, the avoidance steers left (sum -1); reversing turns it the other way.
    EXPECT_GT(ai.Inputs.InputHorizontal, 0);
    for (int i = 0; i < static_cast<int>(2 / Dt) + 1; ++i) ai.AIInputCalculation({10, 0, 50}, distance);
    // The two seconds run out with the wall still in place. The whisker is cleared before the
    // final call so that the check is made on a car with a free way ahead.
    ai.raycastHitDistance = {-1, -1, -1};
    ai.AIInputCalculation({10, 0, 50}, distance);
    EXPECT_FALSE(ai.Inputs.WantToReverse);
}

TEST_F(AICarHandlerTest, ReversingTheDirectionOfTravelBrakesHardWithLittleGrip) {
    AICarHandler& ai = SpawnCar();
    // A car on its lane has a kinematic body, so it is made dynamic before it is given a velocity
    // of its own.
    car->vehicleRigidbody->SetIsKinematic(false);
    car->vehicleRigidbody->SetVelocity(ai.transform().forward() * 5);  // about 11 mph forwards
    ai.Inputs = {};
    // Full reverse throttle against forward motion has to come out as braking. The 5 units per
    // second are 5 * 2.237 = 11.2 mph, above the 10 checked below and well under the handbrake's
    // 30.
    ai.Inputs.InputAcceleration = -1;
    ai.UpdateVehicle();
    EXPECT_GT(ai.Inputs.Speed, 10);
    EXPECT_FLOAT_EQ(ai.Inputs.InputBrake, 1);
    EXPECT_FLOAT_EQ(ai.Config.Slip, 0.35f);
    EXPECT_FALSE(ai.Inputs.IsHandbrakeActive) << "the handbrake only above 30 mph";
}

TEST_F(AICarHandlerTest, WaypointsWithinReachAreTakenInTurnUntilTheLastOne) {
    AICarHandler& ai = SpawnCar();
    const Vector3 at = ai.transform().position();
    // Stands in for a generated path. cachedPathLength has to match the number of points, and
    // hasPathGenerated makes the handler follow them.
    ai.PathData.generatedPath = {at + Vector3{0, 0, 30}, at + Vector3{0, 0, 200}};
    ai.PathData.cachedPathLength = 2;
    ai.PathData.hasPathGenerated = true;
    ai.UpdateAIInputs();
    EXPECT_EQ(ai.PathData.curPointId, 1) << "30 units is within reach";
    ai.UpdateAIInputs();
    EXPECT_EQ(ai.PathData.curPointId, 1) << "200 units is not";
    // Now 10 units short of the last point. With no further waypoint to move on to, reaching it
    // sets hasReachedDestination.
    ai.transform().SetPosition(at + Vector3{0, 0, 190});
    ai.UpdateAIInputs();
    EXPECT_TRUE(ai.PathData.hasReachedDestination);
    // The next frame asks for a new path; without a navigation mesh it fails and backs off.
    ai.UpdateAIInputs();
    EXPECT_TRUE(ai.fleePathFailed);
    EXPECT_TRUE(ai.PathData.generatedPath.empty());
    // A retry time in the future keeps the car from asking for a path again on every frame.
    EXPECT_GT(ai.fleePathRetryTime, engine::Time::time());
}

TEST_F(AICarHandlerTest, PlayerHitsDamageInStagesOnceWithinATenthOfASecond) {
    AICarHandler& ai = SpawnCar();
    // Set by hand instead of stepping time. Each hit that should count needs more than 0.1 s here,
    // and a counted hit starts the interval again, which is why the repeat below is ignored.
    ai.TimeSinceLastImpact = 1;
    ai.OnCollisionEnter(PlayerContact(30));
    // Damage is the impact strength divided by 100. The counted hits of 30, 30, 50 and 50 take the
    // health from 1 to 0.7, 0.4, -0.1 and -0.6: smoke shows after the first, fire after the third
    // and the explosion after the fourth.
    EXPECT_NEAR(ai.VehicleHealth, 0.7f, 1e-5f);
    ASSERT_TRUE(ai.SmokeParticles);
    EXPECT_NEAR(ai.SmokeParticles->emission.rateOverTime, 0.6f, 1e-5f);
    EXPECT_TRUE(AnySparkShown());
    ai.OnCollisionEnter(PlayerContact(30));
    EXPECT_NEAR(ai.VehicleHealth, 0.7f, 1e-5f) << "a second contact within 0.1 s does nothing";
    EXPECT_FALSE(car->isOnRoad) << "detached by the first hit";

    ai.TimeSinceLastImpact = 0.2f;
    ai.OnCollisionEnter(PlayerContact(30));
    EXPECT_NEAR(ai.VehicleHealth, 0.4f, 1e-5f);
    EXPECT_FALSE(ai.FireParticles);
    ai.TimeSinceLastImpact = 0.2f;
    ai.OnCollisionEnter(PlayerContact(50));
    EXPECT_TRUE(ai.FireParticles);
    EXPECT_TRUE(ai.BurningAudioSource->enabled());
    EXPECT_FALSE(ai.IsDestroyed);
    ai.TimeSinceLastImpact = 0.2f;
    ai.OnCollisionEnter(PlayerContact(50));
    EXPECT_TRUE(ai.IsDestroyed);
    EXPECT_TRUE(ai.Explosion);
    for (const auto& material : ai.VehicleBodyRenderer->sharedMaterials())
        EXPECT_EQ(material, traffic->burntMaterial);
    ai.TimeSinceLastImpact = 0.2f;
    ai.OnCollisionEnter(PlayerContact(30));
    EXPECT_NEAR(ai.VehicleHealth, -0.6f, 1e-5f) << "a destroyed car takes no more hits";

    // Put back on its lane: paint back, whole again, and silent.
    ai.ResetVehicle();
    Step();
    EXPECT_FALSE(ai.IsDestroyed);
    EXPECT_FLOAT_EQ(ai.VehicleHealth, 1);
    // The burnt material had replaced every slot, so the whole list is compared with the set kept
    // in VehicleBodyMaterials.
    EXPECT_EQ(ai.VehicleBodyRenderer->sharedMaterials(), ai.VehicleBodyMaterials);
    EXPECT_FALSE(ai.SmokeParticles || ai.FireParticles || ai.Explosion);
    EXPECT_FALSE(ai.BurningAudioSource->enabled());
}

TEST_F(AICarHandlerTest, GlancingSeparatingAndPointlessContactsDoNoDamage) {
    AICarHandler& ai = SpawnCar();
    // A strength of 5 costs 0.05. Taken as it stands, -20 would raise the health to 1.2, so it
    // must count as no damage, yet the car still leaves its lane. Without contact points nothing
    // happens at all.
    const struct {
        const char* what;
        float strength;
        int contacts;
        float health;
        bool detached;
    } cases[] = {
        {"glancing: no spark, a little damage", 5, 1, 0.95f, true},
        {"separating: no healing", -20, 1, 1, true},
        {"no contact points: ignored", 30, 0, 1, false},
    };
    for (const auto& c : cases) {
        // The cases share one car: health, sparks, lane state and impact timer are all put back,
        // or an earlier hit would show up in a later case.
        ai.ResetVehicle();
        for (auto& spark : traffic->sparkPool) spark.obj->SetActive(false);
        car->isOnRoad = true;
        ai.TimeSinceLastImpact = 1;
        ai.OnCollisionEnter(PlayerContact(c.strength, c.contacts));
        EXPECT_NEAR(ai.VehicleHealth, c.health, 1e-5f) << c.what;
        EXPECT_FALSE(AnySparkShown()) << c.what;
        EXPECT_EQ(!car->isOnRoad, c.detached) << c.what;
    }
}

TEST_F(AICarHandlerTest, TheActionWhenHitDecidesWhetherTheCarLeavesItsLane) {
    const struct {
        Runtime::ActionWhenHit action;
        bool staysOnLane;
    } cases[] = {{Runtime::ActionWhenHit::NothingIgnoreCollisions, true},
                 {Runtime::ActionWhenHit::StopBecomePhysical, false},
                 {Runtime::ActionWhenHit::FleeFromPlayer, false}};
    AICarHandler& ai = SpawnCar();
    for (const auto& c : cases) {
        // The handler takes the action from traffic at the moment of the hit, so changing it here
        // affects a car that has already been spawned.
        traffic->trafficActionWhenHit = c.action;
        car->isOnRoad = true;
        car->vehicleRigidbody->SetIsKinematic(true);
        ai.TimeSinceLastImpact = 1;
        ai.OnCollisionEnter(PlayerContact(10));
        EXPECT_EQ(car->isOnRoad, c.staysOnLane) << static_cast<int>(c.action);
        EXPECT_EQ(car->vehicleRigidbody->isKinematic(), c.staysOnLane) << static_cast<int>(c.action);
    }
}

TEST_F(AICarHandlerTest, AHitCarDrivesOffAndIsPutBackOnItsLaneWhenFar) {
    AICarHandler& ai = SpawnCar();
    ai.TimeSinceLastImpact = 1;
    ai.OnCollisionEnter(PlayerContact(10));
    ASSERT_FALSE(car->isOnRoad);
    EXPECT_EQ(traffic->totalOffRoad, 1);
    StepSeconds(2.5f);
    // Either outcome will do, because this test sets up no navigation mesh. What matters is that
    // the request was made within the 2.5 seconds.
    EXPECT_TRUE(ai.PathData.hasPathGenerated || ai.fleePathFailed) << "the flee path was asked for after 2 s";
    // The distance is measured from the car's place on its lane, not from where it has driven to.
    // Moving the player 150 units away lets the next frames recover the car.
    player->transform().SetPosition(car->wantedPosition + Vector3{150, 0, 0});
    Step(2);
    EXPECT_TRUE(car->isOnRoad);
    EXPECT_EQ(traffic->totalOffRoad, 0);
    EXPECT_TRUE(car->vehicleRigidbody->isKinematic());
}

}  // namespace
}  // namespace traffic_test

namespace traffic_test {
namespace {

TEST_F(AICarHandlerTest, TheWorldWrapCarriesALooseCarAndItsPathWithThePlayer) {
    AICarHandler& ai = SpawnCar();
    ai.TimeSinceLastImpact = 1;
    ai.OnCollisionEnter(PlayerContact(10));
    ASSERT_FALSE(car->isOnRoad);
    const Vector3 before = car->vehicleRigidbody->position();
    // A known point replaces whatever path the hit left. Car and path must shift by the same
    // amount, or the car would head back 2000 units towards its old waypoints.
    ai.PathData.generatedPath = {before + Vector3{0, 0, 20}};
    const Vector3 movement{-2000, 0, 0};
    traffic->SeamlessTeleport(movement);
    EXPECT_FLOAT_EQ(car->vehicleRigidbody->position().x, before.x - 2000);
    EXPECT_FLOAT_EQ(ai.PathData.generatedPath[0].x, before.x - 2000);
}

// A car rammed while its city's road navigation is still being made in the background: its flee
// path fails as any path failure does (nothing generated, no generation left running, a retry a
// second later), while the road under it is in the mesh once the mesh is in.
TEST_F(AICarHandlerTest, AFleePathAskedBeforeTheNavigationMeshIsReadyFailsAsAnyPathFailureDoes) {
    engine::NavigationWorld navigation;
    AICarHandler& ai = SpawnCar();
    const Vector3 at = ai.transform().position();
    constexpr int RoadLayer = 9;
    engine::GameObject* ground = engine::GameObject::Create("Road Surface");
    ground->SetLayer(RoadLayer);
    // The box is 1 unit high and centred at -0.5, so its top lies at height 0, level with the mesh
    // triangles below. It reaches 200 units to each side of the car.
    ground->transform().SetPosition({at.x, -0.5f, at.z});
    ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    traffic->roadLayer = engine::LayerMask{1u << RoadLayer};

    const WorldLayers layers = WorldLayers::Defaults();
    CityNavMesh::Recipe recipe{{}, layers.RoadAgentSettings(), ""};
    const float x = at.x, z = at.z;
    // The two triangles split a 200 by 200 square around the car along its diagonal and are wound
    // the same way.
    recipe.geometry.AddTriangle({x - 100, 0, z - 100}, {x - 100, 0, z + 100}, {x + 100, 0, z + 100},
                                layers.roadArea());
    recipe.geometry.AddTriangle({x - 100, 0, z - 100}, {x + 100, 0, z + 100}, {x + 100, 0, z - 100},
                                layers.roadArea());
    // The filter carries the agent type of the recipe, so the path request and the final query
    // look for the mesh built here.
    traffic->roadOnlyNavMeshQueryFilter = {engine::NavMesh::AllAreas, recipe.settings.agentTypeID};
    engine::GameObject* map = engine::GameObject::Create("Map");
    // The object is inactive while the recipe is handed over, because activating it is what starts
    // the build.
    map->SetActive(false);
    auto* mesh = map->AddComponent<CityNavMesh>();
    mesh->BuildWhenShown(std::move(recipe));
    map->SetActive(true);  // the build starts; its mesh is taken in a later frame
    ASSERT_FALSE(mesh->ready());

    ai.GenerateFleePath();
    EXPECT_TRUE(ai.fleePathFailed);
    // A flag left set would make the failed request look as if it were still running.
    EXPECT_FALSE(ai.isGeneratingFleePath);
    EXPECT_TRUE(ai.PathData.generatedPath.empty());
    EXPECT_GT(ai.fleePathRetryTime, engine::Time::time());

    // Yielding gives the background build a chance to run, and Step lets a finished mesh be taken
    // in. The frame limit turns a build that never finishes into a failure instead of a hang.
    for (int frame = 0; frame < 100000 && !mesh->ready(); ++frame) {
        std::this_thread::yield();
        Step();
    }
    ASSERT_TRUE(mesh->ready());
    engine::NavMesh::Hit hit;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(at, hit, 2, traffic->roadOnlyNavMeshQueryFilter))
        << "the same query finds the road once the mesh is in";
}

}  // namespace
}  // namespace traffic_test
