// A small traffic world for tests: a runtime and physics world, straight lanes built by hand, one
// small car template (the real builder), a player transform, and frames stepped at a fixed rate.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "traffic/AICarHandler.h"
#include "traffic/LaneBezierHandler.h"
#include "traffic/TrafficCarBuilder.h"
#include "traffic/TrafficLaneManagerRuntime.h"

namespace traffic_test {

using engine::Vector3;
using Runtime = TrafficLaneManagerRuntime;

// Tests use the fixture in a fixed order: AddRoad fills map, MakeRuntime copies that map into the
// component under test, StartTraffic selects it and waits for the pool, and then Step or
// StepSeconds moves time on. Lane and RecordOf read the live data of the active map, not the map
// member the roads were built in.
class TrafficWorld : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 30.0f;
    static constexpr int TrafficLayer = 8;
    static constexpr int PlayerLayer = 5;

    // The two points become the positions of the lane's start and end objects, and joints is
    // copied into the lane as given, so a test fills in the road and lane ids itself.
    struct LaneShape {
        Vector3 from, to;
        std::vector<Runtime::JointLaneData> joints;
    };

    void SetUp() override {
        engine::Log::SetQuiet(true);
        // A fixed seed makes the random choices the same in each run, so a test that passes once
        // keeps passing.
        engine::Random::InitState(7);
        engine::Layers::SetName(TrafficLayer, "Traffic");
        engine::Layers::SetName(PlayerLayer, "Player");
        physics = std::make_unique<engine::PhysicsWorld>();
        player = engine::GameObject::Create("Player");
        player->SetLayer(PlayerLayer);
    }
    void TearDown() override {
        // The physics world goes while the runtime is still alive, because the members are
        // destroyed only after TearDown.
        physics.reset();
        engine::Log::SetQuiet(false);
    }

    // Adds a road of straight lanes to the map; returns its id.
    int AddRoad(const std::vector<LaneShape>& lanes, int intersectionId = -1) {
        auto& road = map.roadData.emplace_back();
        // The id is the road's index in the map: the first road gets 0, the second 1. Lane()
        // relies on this when it uses a road id as an index.
        road.roadId = static_cast<int>(map.roadData.size()) - 1;
        road.intersectionId = intersectionId;
        // The batch lives until the function returns, so it spans both the creation of the lane
        // objects and the filling in of their fields.
        engine::Runtime::AwakeBatch batch;
        road.roadObj = engine::GameObject::Create("Road");
        for (const LaneShape& shape : lanes) {
            auto& lane = road.lanes.emplace_back();
            lane.roadId = road.roadId;
            lane.laneId = static_cast<int>(road.lanes.size()) - 1;
            engine::GameObject* start = engine::GameObject::Create("Lane", &road.roadObj->transform());
            // The start is placed before its child End exists, so moving it cannot carry the end
            // point along.
            start->transform().SetPosition(shape.from);
            engine::GameObject* end = engine::GameObject::Create("End", &start->transform());
            end->transform().SetPosition(shape.to);
            auto* bezier = start->AddComponent<LaneBezierHandler>();
            bezier->IsStartPoint = true;
            bezier->EndPoint = &end->transform();
            const Vector3 direction = shape.to - shape.from;
            // A lane whose two points coincide has no direction to look along, so it takes the
            // identity rotation. A lane from z 0 to z 50 has a squared length of 2500 and faces
            // along z.
            const auto facing = direction.sqrMagnitude() > 0 ? engine::Quaternion::LookRotation(direction)
                                                             : engine::Quaternion::identity;
            // The lane is straight, so one rotation serves for all the cached directions.
            bezier->CachedDir.fill(facing);
            bezier->UpdateCachedPoints();
            lane.bezier = bezier;
            lane.startLane = &start->transform();
            lane.endLane = &end->transform();
            lane.jointLanes = shape.joints;
            lane.jointLaneCount = static_cast<int>(shape.joints.size());
        }
        // The counts are stored beside the vectors and do not follow them, so they are set again
        // once the last lane is in.
        road.laneCount = static_cast<int>(road.lanes.size());
        map.roadCount = static_cast<int>(map.roadData.size());
        return road.roadId;
    }

    // Makes the runtime with the map (as map 0) and the car template, and runs its start-up.
    Runtime& MakeRuntime(int poolSize, int cops = 0) {
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* object = engine::GameObject::Create("Traffic");
        traffic = object->AddComponent<Runtime>();
        traffic->maxVehiclePoolSize = poolSize;
        traffic->forceSpawnCopNumber = cops;
        traffic->sparkPoolSize = 2;
        // This copies the map, so a road added after this call does not reach the component. The
        // copy still points to the same lane objects and handlers.
        traffic->trafficData.push_back(map);
        traffic->playerLayer = engine::LayerMask::Of(PlayerLayer);
        // One template with a bare particle system stands in for the hit, smoke, fire and
        // explosion effects.
        traffic->hitParticle = std::make_shared<engine::Template<int>>(
            "Spark", 0, [](engine::GameObject& root, int) { root.AddComponent<engine::ParticleSystem>(); });
        traffic->smokeParticlesTemplate = traffic->hitParticle;
        traffic->fireParticlesTemplate = traffic->hitParticle;
        traffic->explosionParticlesTemplate = traffic->hitParticle;
        traffic->burntMaterial = std::make_shared<engine::Material>(engine::Material::Shader::Lit, "Burnt");
        TrafficVehicleTemplate car;
        car.name = "Test Car";
        // The wheels sit 0.8 to either side and 1.3 ahead of or behind the origin. The last value
        // is true for the two front wheels and false for the rear ones.
        car.wheels = {{"FL", {-0.8f, 0.35f, 1.3f}, 0.35f, true},
                      {"FR", {0.8f, 0.35f, 1.3f}, 0.35f, true},
                      {"RL", {-0.8f, 0.35f, -1.3f}, 0.35f, false},
                      {"RR", {0.8f, 0.35f, -1.3f}, 0.35f, false}};
        TrafficCarBuilder::Assets assets = TrafficCarBuilder::Assets::MakeDefault();
        assets.layer = TrafficLayer;
        const auto meshes = TrafficCarBuilder::BuildMeshes(car);
        // Template 0 is the police car, the rest ordinary cars; here they look alike.
        for (int i = 0; i < 2; ++i) {
            // The builder lambda captures meshes and assets by value because it is called after
            // this function has returned and its locals are gone.
            traffic->vehicleTemplates.push_back(std::make_shared<engine::Template<TrafficVehicleTemplate>>(
                "Car", car, [meshes, assets](engine::GameObject& root, const TrafficVehicleTemplate& data) {
                    TrafficCarBuilder::Build(root, data, meshes, assets);
                }));
        }
        return *traffic;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(Dt);
    }
    // Adding a half before the cut rounds to the nearest frame: 0.1 s gives about 3.5 and so 3
    // frames, where a quotient just under 3 would otherwise drop to 2.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / Dt + 0.5f)); }

    // Start-up, a map, and the pool built.
    void StartTraffic() {
        // The player is registered and a few frames run before the map is chosen, so the
        // component's start-up is behind it when SetMap is called.
        traffic->AddMonitoredTransform(&player->transform());
        Step(3);
        traffic->SetMap(0);
        // The pool is filled over several frames. The limit grows with its size, so a pool of 10
        // gets at most 30 frames, and a pool that never becomes ready fails the test instead of
        // hanging it.
        for (int i = 0; i < traffic->maxVehiclePoolSize + 20 && !traffic->isVehiclePoolReady; ++i) Step();
        ASSERT_TRUE(traffic->isVehiclePoolReady);
    }

    // Valid only after SetMap has made a map active. The ids are used as plain indices, with no
    // range check here.
    Runtime::TrafficLaneData& Lane(int road, int lane = 0) {
        return traffic->activeMapTrafficData->roadData[static_cast<size_t>(road)]
            .lanes[static_cast<size_t>(lane)];
    }
    // The vehicle must be on a lane: its three ids are -1 while it is on none, and the cast would
    // turn that into a huge index.
    Runtime::AIVehicleLaneData& RecordOf(const VehicleTrafficData& vehicle) {
        return Lane(vehicle.activeRoadId, vehicle.activeLaneId)
            .activeAiVehicles[static_cast<size_t>(vehicle.activeIdInLane)];
    }

    // Declared first, so it is built before the other members and destroyed after them.
    engine::Runtime runtime;
    std::unique_ptr<engine::PhysicsWorld> physics;
    Runtime::MapTrafficData map;
    Runtime* traffic = nullptr;
    engine::GameObject* player = nullptr;
};

}  // namespace traffic_test
