// The first city with its traffic, for long runs and benchmarks: the city's meshes and colliders (no
// navigation mesh), the traffic runtime with the content's settings and templates and the city's road
// network, a rider transform it keeps its distances to, and a rider that follows the lanes.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "traffic/CityTrafficLoader.h"
#include "traffic/LaneBezierHandler.h"
#include "traffic/TrafficCarBuilder.h"
#include "traffic/TrafficContentFile.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

namespace traffic_test {

class TrafficCity {
public:
    using Runtime = TrafficLaneManagerRuntime;

    // Rides along the lanes at a steady speed, taking the first continuation at every lane end.
    struct LaneRider {
        Runtime::JointLaneData lane{0, 0};
        float progress = 0;
        float speed = 12;

        engine::Vector3 Advance(Runtime& traffic, float deltaTime) {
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

    // Builds everything, the runtime as a `RuntimeType`; `error` says why when it answers false. Call
    // inside a live engine::Runtime.
    template <typename RuntimeType = Runtime>
    bool Build(int poolSize, std::string& error) {
        const WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
        layers.ApplyCollisionMatrix();
        if (!CityMapLoader::Load(0, city, error)) return false;
        rider = engine::GameObject::Create("Rider");
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* map = engine::GameObject::Create("Map");
        engine::GameObject* props = engine::GameObject::Create("Props", &map->transform());
        CityWorldBuilder::Settings settings;
        settings.buildNavMesh = false;
        CityWorldBuilder::Build(city, map->transform(), props->transform(), layers, settings);
        traffic = engine::GameObject::Create("Traffic")->AddComponent<RuntimeType>();
        std::vector<TrafficVehicleTemplate> templates;
        if (!TrafficContentFile::Load(std::string(DRIVORA_CONTENT_DIR) + "/traffic.json", *traffic, templates,
                                      error))
            return false;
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
        traffic->maxVehiclePoolSize = poolSize;
        traffic->AddMonitoredTransform(&rider->transform());
        return true;
    }

    // Activates the map and starts the rider on the first ordinary road from `firstRoad` on.
    void Start(int firstRoad) {
        traffic->SetMap(0);
        const auto& roads = traffic->trafficData[0].roadData;
        int road = firstRoad % static_cast<int>(roads.size());
        while (roads[static_cast<size_t>(road)].intersectionId >= 0 ||
               roads[static_cast<size_t>(road)].lanes.empty())
            road = (road + 1) % static_cast<int>(roads.size());
        ride.lane = {road, 0};
    }

    // Moves the rider on (once the map is active).
    void Ride(float deltaTime) {
        if (traffic->activeMapTrafficData) rider->transform().SetPosition(ride.Advance(*traffic, deltaTime));
    }

    engine::PhysicsWorld physics;
    CityMap city;
    Runtime* traffic = nullptr;
    engine::GameObject* rider = nullptr;
    LaneRider ride;
};

}  // namespace traffic_test
