// The addresses the traffic loader hands the runtime: a joint names the lane a vehicle drives on to,
// an overlap a lane of the same junction that crosses this one.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "traffic/CityTrafficLoader.h"
#include "traffic/LaneBezierHandler.h"
#include "world/CityMapLoader.h"

namespace {

// The city repeats every `size` units, so a lane that leaves one edge joins a lane at the other.
float WrappedDistance(engine::Vector3 a, engine::Vector3 b, float size) {
    auto wrap = [size](float d) { return d - size * std::round(d / size); };
    return engine::Vector3(wrap(a.x - b.x), a.y - b.y, wrap(a.z - b.z)).magnitude();
}

}  // namespace

TEST(CityTrafficAddressTest, JointsStartWhereTheirLaneEndsAndOverlapsStayOnTheirRoad) {
    CityMap city;
    std::string error;
    ASSERT_TRUE(CityMapLoader::Load(0, city, error)) << error;
    engine::Runtime runtime;
    engine::GameObject* root = engine::GameObject::Create("Roads");
    const TrafficLaneManagerData::MapTrafficData traffic = CityTrafficLoader::Build(city, root->transform());

    auto laneAt = [&](const TrafficLaneManagerData::JointLaneData& ref) {
        EXPECT_GE(ref.roadId, 0);
        EXPECT_LT(ref.roadId, traffic.roadCount);
        const auto& road = traffic.roadData.at(ref.roadId);
        EXPECT_GE(ref.laneId, 0);
        EXPECT_LT(ref.laneId, road.laneCount);
        return &road.lanes.at(ref.laneId);
    };
    int joints = 0, overlaps = 0;
    for (const auto& road : traffic.roadData) {
        for (const auto& lane : road.lanes) {
            const engine::Vector3 end = lane.bezier->GetPosition(1, true);
            for (const auto& joint : lane.jointLanes) {
                const auto* next = laneAt(joint);
                ASSERT_NE(next, nullptr);
                EXPECT_LT(WrappedDistance(next->bezier->GetPosition(0, true), end, city.size), 0.01f)
                    << "road " << road.roadId << " lane " << lane.laneId << " joins road " << joint.roadId
                    << " lane " << joint.laneId;
                ++joints;
            }
            for (const auto* list : {&lane.startOverlappingLanes, &lane.endOverlappingLanes}) {
                for (const auto& other : *list) {
                    EXPECT_EQ(other.roadId, road.roadId) << "overlapping lanes share their junction road";
                    EXPECT_NE(other.laneId, lane.laneId);
                    const auto* crossing = laneAt(other);
                    ASSERT_NE(crossing, nullptr);
                    EXPECT_FALSE(crossing->dontWaitForThisLane);
                    ++overlaps;
                }
            }
        }
    }
    EXPECT_GT(joints, 1000);
    EXPECT_GT(overlaps, 100);
}
