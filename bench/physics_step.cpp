// One fixed step of a city-sized world: the player's bike on two wheel colliders, 50 kinematic
// traffic cars moved along their lanes, 10 dynamic cars on four wheel colliders driving in circles
// at about 8 m/s, and a 2000 x 2000 m static road mesh over flat ground; optionally thousands of
// static building boxes, which every step checks for moves by hand.
// Also a world at rest: the city's frozen props (kinematic, frozen, some with their collider on)
// and crates asleep on the ground, with nothing moving; it should cost little more than Bullet's
// own bookkeeping, whatever the number of props. BM_BulletStepAtRest steps the same world's Bullet
// world alone: the difference between the two is what our layer adds.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "physics_road_grid.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

using namespace engine;

namespace {

WheelCollider* AddWheel(GameObject& vehicle, Vector3 at) {
    auto* holder = GameObject::Create("wheel", &vehicle.transform());
    holder->transform().SetLocalPosition(at);
    auto* wheel = holder->AddComponent<WheelCollider>();
    wheel->radius = 0.35f;
    wheel->suspensionDistance = 0.3f;
    return wheel;
}

struct City {
    Runtime runtime;
    PhysicsWorld world;
    std::vector<Rigidbody*> traffic;
    struct Vehicle {
        Rigidbody* body;
        std::vector<WheelCollider*> driven, steered;
    };
    std::vector<Vehicle> vehicles;

    explicit City(int buildings) {
        Log::SetQuiet(true);
        bench::RoadGrid grid;
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = std::move(grid.vertices);
        mesh->indices = std::move(grid.indices);
        GameObject::Create("roads")->AddComponent<MeshCollider>()->SetMesh(mesh);
        auto* ground = GameObject::Create("ground");
        ground->transform().SetPosition({0, -1.01f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({bench::RoadGrid::kSize, 2, bench::RoadGrid::kSize});

        auto* bike = GameObject::Create("bike");
        bike->transform().SetPosition(bench::RoadGrid::OnRoad(10, 1000, 0.8f));
        bike->AddComponent<BoxCollider>()->SetSize({0.3f, 0.6f, 1.8f});
        auto* bikeBody = bike->AddComponent<Rigidbody>();
        bikeBody->SetMass(250);
        bikeBody->SetConstraints(Rigidbody::FreezeRotationZ);
        bikeBody->SetInterpolation(Rigidbody::Interpolation::Interpolate);
        bikeBody->SetCollisionDetectionMode(Rigidbody::CollisionDetection::Continuous);
        vehicles.push_back({bikeBody, {AddWheel(*bike, {0, 0, -0.8f})}, {AddWheel(*bike, {0, 0, 0.8f})}});

        for (int i = 0; i < 10; ++i) {
            auto* car = GameObject::Create("car");
            car->transform().SetPosition(bench::RoadGrid::OnRoad(i, 500, 0.45f) + Vector3{50, 0, 0});
            car->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 4});
            auto* body = car->AddComponent<Rigidbody>();
            body->SetMass(1000);
            Vehicle vehicle{body, {}, {}};
            for (const Vector3 at : {Vector3{-0.8f, 0, 1.4f}, Vector3{0.8f, 0, 1.4f},
                                     Vector3{-0.8f, 0, -1.4f}, Vector3{0.8f, 0, -1.4f}}) {
                (at.z < 0 ? vehicle.driven : vehicle.steered).push_back(AddWheel(*car, at));
            }
            vehicles.push_back(vehicle);
        }
        for (int i = 0; i < 50; ++i) {
            auto* car = GameObject::Create("traffic");
            car->transform().SetPosition(bench::RoadGrid::OnRoad(i % 21, 100.0f + 35 * i, 0.75f));
            car->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
            auto* body = car->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            body->SetInterpolation(Rigidbody::Interpolation::Interpolate);
            traffic.push_back(body);
        }
        // Static boxes between the roads, as the city's buildings would stand.
        for (int i = 0; i < buildings; ++i) {
            auto* building = GameObject::Create("building");
            const float x = -975.0f + (i % 40) * 50, z = -975.0f + (i / 40 % 40) * 50;
            building->transform().SetPosition({x, 10, z + 0.1f * (i / 1600)});
            building->AddComponent<BoxCollider>()->SetSize({20, 20, 20});
        }
        for (int i = 0; i < 100; ++i) Frame();
    }

    // The drivers and the traffic runtime's part, then the frame runs one fixed step.
    void Frame() {
        for (const Vehicle& vehicle : vehicles) {
            const float torque = vehicle.body->velocity().magnitude() < 8 ? 300.0f : 0.0f;
            for (WheelCollider* wheel : vehicle.driven) wheel->motorTorque = torque;
            for (WheelCollider* wheel : vehicle.steered) wheel->steerAngle = 8;
        }
        for (Rigidbody* car : traffic) {
            Vector3 at = car->position();
            at.z = Mathf::Repeat(at.z + 0.2f + 1000, 2000) - 1000;
            car->MovePosition(at);
        }
        runtime.Frame(0.02f);
    }
};

void BM_PhysicsStepCity(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    for (auto _ : state) city.Frame();
    int grounded = 0;
    for (const City::Vehicle& vehicle : city.vehicles) grounded += vehicle.driven[0]->isGrounded();
    state.counters["grounded vehicles"] = grounded;
    state.counters["bike speed"] = city.vehicles[0].body->velocity().magnitude();
}
// The argument is the number of static building boxes besides the road mesh.
BENCHMARK(BM_PhysicsStepCity)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

// Frozen props as the city places them, a tenth of them seen (collider on), and 100 crates asleep.
struct RestingCity {
    Runtime runtime;
    PhysicsWorld world;
    std::vector<Rigidbody*> bodies;

    explicit RestingCity(int props) {
        Log::SetQuiet(true);
        auto* ground = GameObject::Create("ground");
        ground->transform().SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->SetSize({2000, 2, 2000});
        for (int i = 0; i < props; ++i) {
            auto* prop = GameObject::Create("prop");
            prop->transform().SetPosition({-900.0f + (i % 60) * 30, 0, -900.0f + (i / 60 % 60) * 30});
            auto* collider = prop->AddComponent<BoxCollider>();
            collider->SetCenter({0, 0.5f, 0});
            collider->SetEnabled(i % 10 == 0);
            auto* body = prop->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            body->SetDetectCollisions(false);
            body->SetUseGravity(false);
            body->SetConstraints(Rigidbody::FreezeAll);
            bodies.push_back(body);
        }
        for (int i = 0; i < 100; ++i) {
            auto* crate = GameObject::Create("crate");
            crate->transform().SetPosition({-500.0f + i * 10, 0.5f, 15});
            crate->AddComponent<BoxCollider>();
            bodies.push_back(crate->AddComponent<Rigidbody>());
            bodies.back()->Sleep();
        }
        for (int i = 0; i < 150; ++i) runtime.Frame(0.02f);  // past the two seconds to fall asleep
    }
};

void BM_PhysicsStepAtRest(benchmark::State& state) {
    RestingCity city(static_cast<int>(state.range(0)));
    for (auto _ : state) city.runtime.Frame(0.02f);
    int sleeping = 0;
    for (const Rigidbody* body : city.bodies) sleeping += body->IsSleeping();
    state.counters["sleeping bodies"] = sleeping;
}
// The argument is the number of frozen props.
BENCHMARK(BM_PhysicsStepAtRest)->Arg(0)->Arg(1500)->Arg(6000)->Unit(benchmark::kMicrosecond);

void BM_BulletStepAtRest(benchmark::State& state) {
    RestingCity city(static_cast<int>(state.range(0)));
    auto& bullet = static_cast<btDiscreteDynamicsWorld&>(city.world.collisionWorld());
    for (auto _ : state) bullet.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_BulletStepAtRest)->Arg(0)->Arg(1500)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
