// Two minutes of traffic in the first city around a rider who follows the lanes: the real road
// network, templates and settings from content, a physics world with the city's colliders.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/physics/Physics.h"
#include "traffic/TrafficCity.h"

namespace traffic_test {
namespace {

using engine::Vector3;

// Seconds per frame, at 30 frames a second.
constexpr float Dt = 1.0f / 30.0f;

TEST(TrafficCityRunTest, TwoMinutesAroundARiderKeepCarsOnTheirLanesApartAndOnTheRoad) {
    engine::Log::SetQuiet(true);
    // A fixed seed makes the random choices repeat from run to run, so a failure can be
    // reproduced.
    engine::Random::InitState(11);
    engine::Runtime runtime;
    // Made after the runtime, which Build needs alive, and therefore destroyed before it.
    TrafficCity world;
    std::string error;
    ASSERT_TRUE(world.Build(50, error)) << error;
    TrafficLaneManagerRuntime& traffic = *world.traffic;
    runtime.Frame(Dt);
    world.Start(10);

    int framesChecked = 0, nearCarsSeen = 0;
    const int frames = static_cast<int>(120 / Dt);
    for (int frame = 0; frame < frames; ++frame) {
        // The rider moves first, so the traffic measures its distances in this frame from the new
        // place.
        world.Ride(Dt);
        runtime.Frame(Dt);
        // Checks every 15th frame, twice a second, and not before the pool has been filled.
        if (!traffic.isVehiclePoolReady || frame % 15 != 0) continue;
        ++framesChecked;
        ASSERT_EQ(traffic.CountOverlappingVehicles(1.5f), 0) << "at " << frame * Dt << " s";
        ASSERT_EQ(traffic.CountVehiclesBelowTheirLane(1), 0) << "at " << frame * Dt << " s";
        for (const VehicleTrafficData& car : traffic.vehicleObjects) {
            ASSERT_GE(car.activeLaneId, 0) << "every car is on a lane";
            if (!car.isOnRoad) continue;
            const Vector3 at = car.vehicleObj->transform().position();
            // Only cars within 140 units of the rider get the ground check; the distance is the
            // plain one, not wrapped round the map's edge.
            if ((at - world.rider->transform().position()).magnitude() > 140) continue;
            ++nearCarsSeen;
            engine::RaycastHit ground;
            // The ray starts 3 units above the car and is 8 long, so it finds a road down to 5
            // units below the car. The height check after it is the strict one.
            ASSERT_TRUE(
                engine::Physics::Raycast(at + Vector3::up * 3, Vector3::down, ground, 8, traffic.roadLayer))
                << "a road under the car at " << at.x << ", " << at.z;
            EXPECT_NEAR(ground.point.y, at.y, 0.5f) << "on the road surface";
        }
    }
    // Integer arithmetic: 50 * 3 / 4 = 37, so at least 38 cars must have found a place.
    EXPECT_GT(traffic.vehicleObjectsCount, traffic.maxVehiclePoolSize * 3 / 4) << "few pool attempts skipped";
    // Two minutes hold about 240 checks, so this fails if the pool takes longer than some 20
    // seconds to be ready.
    EXPECT_GT(framesChecked, 200);
    EXPECT_GT(nearCarsSeen, 0) << "the rider met traffic";
    EXPECT_GT(traffic.totalRecycled, 0) << "far cars were recycled";
    // Each car belongs to one mode, so a change that missed a counter or counted twice would show
    // up in the sum.
    EXPECT_EQ(traffic.calcMode0Count + traffic.calcMode1Count + traffic.calcMode2Count +
                  traffic.calcMode3Count + traffic.calcMode4Count,
              traffic.vehicleObjectsCount);
    engine::Log::SetQuiet(false);
}

}  // namespace
}  // namespace traffic_test
