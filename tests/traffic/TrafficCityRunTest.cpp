// Two minutes of traffic in the first city around a rider who follows the lanes: the real road
// network, templates and settings from content, a physics world with the city's colliders.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "traffic/CityTrafficLoader.h"
#include "traffic/LaneBezierHandler.h"
#include "traffic/TrafficCarBuilder.h"
#include "traffic/TrafficContentFile.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

namespace {

using engine::Vector3;
using Runtime = TrafficLaneManagerRuntime;

constexpr float Dt = 1.0f / 30.0f;

// Rides along the lanes at a steady speed, taking the first continuation at every lane end.
struct LaneRider {
    Runtime::JointLaneData lane{0, 0};
    float progress = 0;
    float speed = 12;

    Vector3 Advance(Runtime& traffic, float deltaTime) {
        Runtime::TrafficLaneData* current = traffic.GetLane(lane);
        progress += speed * deltaTime / Runtime::LaneLength(*current);
        if (progress >= 1 && current->jointLaneCount > 0) {
            lane = current->jointLanes.front();
            progress = 0;
            current = traffic.GetLane(lane);
        }
        return current->bezier->GetPosition(engine::Mathf::Min(progress, 1.0f), true);
    }
};

TEST(TrafficCityRunTest, TwoMinutesAroundARiderKeepCarsOnTheirLanesApartAndOnTheRoad) {
    engine::Log::SetQuiet(true);
    engine::Random::InitState(11);
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    const WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
    layers.ApplyCollisionMatrix();
    CityMap city;
    std::string error;
    ASSERT_TRUE(CityMapLoader::Load(0, city, error)) << error;

    engine::GameObject* rider = engine::GameObject::Create("Rider");
    Runtime* traffic = nullptr;
    {
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* map = engine::GameObject::Create("Map");
        engine::GameObject* props = engine::GameObject::Create("Props", &map->transform());
        CityWorldBuilder::Settings settings;
        settings.buildNavMesh = false;
        CityWorldBuilder::Build(city, map->transform(), props->transform(), layers, settings);
        traffic = engine::GameObject::Create("Traffic")->AddComponent<Runtime>();
        std::vector<TrafficVehicleTemplate> templates;
        ASSERT_TRUE(TrafficContentFile::Load(std::string(DRIVORA_CONTENT_DIR) + "/traffic.json", *traffic,
                                             templates, error))
            << error;
        TrafficCarBuilder::Assets assets = TrafficCarBuilder::Assets::MakeDefault();
        assets.layer = engine::Layers::NameToLayer("Traffic");
        for (const TrafficVehicleTemplate& car : templates) {
            const auto meshes = TrafficCarBuilder::BuildMeshes(car);
            traffic->vehicleTemplates.push_back(std::make_shared<engine::Template<TrafficVehicleTemplate>>(
                car.name, car,
                [meshes, assets](engine::GameObject& root, const TrafficVehicleTemplate& data) {
                    TrafficCarBuilder::Build(root, data, meshes, assets);
                }));
        }
        traffic->trafficData.push_back(CityTrafficLoader::Build(city, map->transform()));
        traffic->mapSize = 2000;
    }
    traffic->AddMonitoredTransform(&rider->transform());
    LaneRider ride;
    runtime.Frame(Dt);
    traffic->SetMap(0);
    ride.lane = {traffic->trafficData[0].roadData.size() > 10 ? 10 : 0, 0};
    while (traffic->GetLane(ride.lane) &&
           traffic->trafficData[0].roadData[ride.lane.roadId].intersectionId >= 0)
        ++ride.lane.roadId;
    ASSERT_TRUE(traffic->GetLane(ride.lane) || traffic->activeMapTrafficData == nullptr);

    int framesChecked = 0, nearCarsSeen = 0;
    const int frames = static_cast<int>(120 / Dt);
    for (int frame = 0; frame < frames; ++frame) {
        if (traffic->activeMapTrafficData) rider->transform().SetPosition(ride.Advance(*traffic, Dt));
        runtime.Frame(Dt);
        if (!traffic->isVehiclePoolReady || frame % 15 != 0) continue;
        ++framesChecked;
        ASSERT_EQ(traffic->CountOverlappingVehicles(1.5f), 0) << "at " << frame * Dt << " s";
        ASSERT_EQ(traffic->CountVehiclesBelowTheirLane(1), 0) << "at " << frame * Dt << " s";
        for (const VehicleTrafficData& car : traffic->vehicleObjects) {
            ASSERT_GE(car.activeLaneId, 0) << "every car is on a lane";
            if (!car.isOnRoad) continue;
            const Vector3 at = car.vehicleObj->transform().position();
            const float distance = (at - rider->transform().position()).magnitude();
            if (distance > 140) continue;
            ++nearCarsSeen;
            engine::RaycastHit ground;
            ASSERT_TRUE(
                engine::Physics::Raycast(at + Vector3::up * 3, Vector3::down, ground, 8, traffic->roadLayer))
                << "a road under the car at " << at.x << ", " << at.z;
            EXPECT_NEAR(ground.point.y, at.y, 0.5f) << "on the road surface";
        }
    }
    EXPECT_GT(traffic->vehicleObjectsCount, traffic->maxVehiclePoolSize * 3 / 4)
        << "few pool attempts skipped";
    EXPECT_GT(framesChecked, 200);
    EXPECT_GT(nearCarsSeen, 0) << "the rider met traffic";
    EXPECT_GT(traffic->totalRecycled, 0) << "far cars were recycled";
    EXPECT_EQ(traffic->calcMode0Count + traffic->calcMode1Count + traffic->calcMode2Count +
                  traffic->calcMode3Count + traffic->calcMode4Count,
              traffic->vehicleObjectsCount);
    engine::Log::SetQuiet(false);
}

}  // namespace
