/*
 * Checks what a newly constructed vehicle record holds. One test passes real objects and reads
 * back the references and the resting state; the other builds thousands of records without any
 * objects and looks at the spread of the random driver traits. Both use the constructor alone, so
 * no lanes, physics or frames are needed.
 */
#include "traffic/VehicleTrafficData.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"

TEST(VehicleTrafficDataTest, TakesTheTemplatesReferencesAndStartsOffNoLane) {
    engine::Runtime runtime;
    engine::GameObject* car = engine::GameObject::Create("Car");
    engine::GameObject* wheel = engine::GameObject::Create("Wheel", &car->transform());
    const VehicleTrafficData data(car, {&wheel->transform()}, nullptr, nullptr, nullptr);
    EXPECT_EQ(data.vehicleObj.get(), car);
    ASSERT_EQ(data.wheels.size(), 1u);
    EXPECT_EQ(data.wheels[0].get(), &wheel->transform());
    EXPECT_TRUE(data.isOnRoad);
    EXPECT_FALSE(data.canBeRecycled || data.isFleeingFromPlayer || data.isChangingLane);
    EXPECT_EQ(data.activeRoadId, -1);
    EXPECT_EQ(data.activeLaneId, -1);
    EXPECT_EQ(data.activeIdInLane, -1);
    EXPECT_EQ(data.activeBlockage, BlockageType::None);
    EXPECT_TRUE(VehicleTrafficData(car, {}, nullptr, nullptr, nullptr).wheels.empty());
}

TEST(VehicleTrafficDataTest, OneDriverInFiveSpeedsAndDriverTypesCoverSixteen) {
    // The seed fixes the sequence, so the share measured below does not vary between runs.
    engine::Random::InitState(1234);
    constexpr int Drivers = 5000;
    int speeders = 0;
    std::set<int> types;
    for (int i = 0; i < Drivers; ++i) {
        const VehicleTrafficData data(nullptr, {}, nullptr, nullptr, nullptr);
        if (data.overspeedMultiplier != 1.0f) {
            ++speeders;
            EXPECT_GT(data.overspeedMultiplier, 1.0f);
            EXPECT_LE(data.overspeedMultiplier, 1.5f);
        }
        EXPECT_GE(data.driverType, 0);
        EXPECT_LE(data.driverType, 15);
        types.insert(data.driverType);
    }
    // About 1000 of the 5000 drivers should speed; the tolerance accepts roughly 850 to 1150.
    EXPECT_NEAR(speeders / static_cast<double>(Drivers), 0.2, 0.03);
    // The types are already held to 0 to 15, so 16 distinct values mean that each one came up.
    EXPECT_EQ(types.size(), 16u);
}
