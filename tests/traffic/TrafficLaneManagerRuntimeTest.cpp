/*
 * Runs the traffic runtime on a few hand-laid roads and checks its distance modes, pool, blockage
 * test, lane changes, recycling and map switches. A car exists twice: as an entry in
 * vehicleObjects and as a record in the list of the lane it drives on, which RecordOf finds; the
 * lane also keeps a separate count of its records. Tests lay their roads first, then make the
 * runtime, activate the map and step it. Several of them edit the lists by hand to set up a
 * situation, and then have to keep list and count in step themselves.
 */
#include "traffic/TrafficLaneManagerRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/physics/Rigidbody.h"
#include "traffic/TrafficWorld.h"

namespace traffic_test {
namespace {

using Blockage = BlockageType;

class TrafficLaneManagerRuntimeTest : public TrafficWorld {};

// One long straight lane along z, far from the player, so a single car spawns on it and never moves.
TEST_F(TrafficLaneManagerRuntimeTest, BandsChangeEitherSideOfTheSquareRootOfDistanceTimesOneHundred) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    // With no speed the car stays where it spawned, so the distances below are measured from a
    // fixed point.
    MakeRuntime(1).vehicleMaxSpeed = 0;
    StartTraffic();
    ASSERT_EQ(traffic->vehicleObjectsCount, 1);
    VehicleTrafficData& car = traffic->vehicleObjects[0];
    const Vector3 at = car.wantedPosition;
    // The limits lie at squared distances of 2500, 10000, 20000 and 50000, which are 50, 100,
    // about 141.42 and about 223.61 units. The cases sit closely on both sides of each. The last
    // one jumps from mode 4 straight back to 0, which also leaves the car in mode 0 for the
    // counter check.
    const struct {
        float distance;
        int mode;
    } cases[] = {{49, 0},     {49.9f, 0},  {50.1f, 1}, {51, 1},     {99.9f, 1},  {100.1f, 2}, {101, 2},
                 {141.3f, 2}, {141.5f, 3}, {142, 3},   {223.5f, 3}, {223.7f, 4}, {224, 4},    {10, 0}};
    for (const auto& c : cases) {
        player->transform().SetPosition(at + Vector3{c.distance, 0, 0});
        Step();
        EXPECT_EQ(RecordOf(car).calculationMode, c.mode) << c.distance << " units away";
    }
    // The counters follow: one car, in mode 0 now.
    EXPECT_EQ(traffic->calcMode0Count, 1);
    EXPECT_EQ(
        traffic->calcMode1Count + traffic->calcMode2Count + traffic->calcMode3Count + traffic->calcMode4Count,
        0);
    // Near cars are kinematic lane cars with collisions; far ones are parked without.
    EXPECT_TRUE(car.vehicleRigidbody->isKinematic());
    EXPECT_TRUE(car.vehicleRigidbody->detectCollisions());
    // 300 units is past the last limit of about 223.6, so the car goes to mode 4.
    player->transform().SetPosition(at + Vector3{300, 0, 0});
    Step();
    EXPECT_FALSE(car.vehicleRigidbody->detectCollisions());
    EXPECT_TRUE(car.canBeRecycled);
}

TEST_F(TrafficLaneManagerRuntimeTest, TheFirstAttemptsUseThePoliceTemplateEvenWhenTheyFindNoRoad) {
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    MakeRuntime(4, 3);
    // No player: no spawn road, every attempt is skipped, yet the police attempts are counted.
    Step(3);
    traffic->SetMap(0);
    Step(10);
    // Ready means that all attempts were made, not that there are cars: this pool is ready and
    // empty.
    ASSERT_TRUE(traffic->isVehiclePoolReady);
    EXPECT_EQ(traffic->vehicleObjectsCount, 0);
    EXPECT_EQ(traffic->totalCopsSpawned, 3);
}

TEST_F(TrafficLaneManagerRuntimeTest, PoliceCarsComeFirstInThePool) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    AddRoad({{{50, 0, 0}, {50, 0, 2000}}});
    MakeRuntime(4, 2);
    StartTraffic();
    // Has to stop the test on a smaller pool, because the loop below indexes four cars.
    ASSERT_EQ(traffic->vehicleObjectsCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(traffic->vehicleObjects[static_cast<size_t>(i)].carHandler->isPoliceVehicle, i < 2) << i;
}

TEST_F(TrafficLaneManagerRuntimeTest, AQueueBehindACarBlockedByThePlayerReportsThePlayer) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 200}}});
    MakeRuntime(1);
    // Capacity for four entries lets the two added below go in without the vector moving the
    // pool's car.
    traffic->vehicleObjects.reserve(4);  // room for the hand-made queue next to the pool's car
    StartTraffic();
    Runtime::TrafficLaneData& lane = Lane(0);
    // Takes the pool's car out of the lane, so CheckBlockage sees only the two records added
    // below. The car stays entry 0 of vehicleObjects, and the new ones become entries 1 and 2.
    lane.activeAiVehicles.clear();
    traffic->vehicleObjects.emplace_back(nullptr, std::vector<engine::Transform*>{}, nullptr, nullptr,
                                         nullptr);
    traffic->vehicleObjects.emplace_back(nullptr, std::vector<engine::Transform*>{}, nullptr, nullptr,
                                         nullptr);
    lane.activeAiVehicles.emplace_back(1, 0.5f, 0, 0);   // front car, 100 units in
    lane.activeAiVehicles.emplace_back(2, 0.46f, 0, 0);  // 8 units behind it
    // The count is kept apart from the list, so it has to be set by hand to match the two records.
    lane.totalActiveAiVehicles = 2;

    // The player stands on the lane 5 units ahead of the front car.
    player->transform().SetPosition({0.5f, 0, 105});
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.5f, 0, 1), Blockage::Player);
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.5f, 1, 1), Blockage::None) << "only mode 0 looks for the player";
    // The car behind takes over the reason stored for the car ahead. That way a whole queue can
    // report the player, though only the first car has the player in front of it.
    lane.activeAiVehicles[0].lastBlockageReason = Blockage::Player;
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.46f, 1, 1), Blockage::Player) << "inherited from the car ahead";
    lane.activeAiVehicles[0].lastBlockageReason = Blockage::Ai;
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.46f, 1, 1), Blockage::Ai);
    // Off the lane to the side, and behind the car.
    player->transform().SetPosition({3, 0, 105});
    // Three units to the side no longer counts as being in the way, though the player is still 5
    // units ahead.
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.5f, 0, 1), Blockage::None);
    player->transform().SetPosition({3, 0, 90});
    // The same sideways offset does count at z = 90, 10 units behind the car at 100, so the check
    // behind is wider than the one ahead.
    EXPECT_EQ(traffic->CheckBlockage(lane, 0.5f, 0, 1), Blockage::PlayerBehind);
}

TEST_F(TrafficLaneManagerRuntimeTest, ACarAtALaneEndWaitsUntilEveryContinuationCanBeJoined) {
    // The lane continues into two lanes of an intersection road, where nothing spawns.
    player->transform().SetPosition({0, 0, -5000});
    // The third part lists the continuations as pairs of road and lane: lanes 0 and 1 of road 1.
    AddRoad({{{0, 0, 0}, {0, 0, 200}, {{1, 0}, {1, 1}}}});
    AddRoad({{{0, 0, 200}, {0, 0, 240}}, {{0, 0, 200}, {40, 0, 240}}}, 0);
    MakeRuntime(1);
    // The reference to the first car below must survive the emplace_back further down, which would
    // move the entries if the vector had to grow.
    traffic->vehicleObjects.reserve(4);
    StartTraffic();
    ASSERT_EQ(traffic->vehicleObjectsCount, 1);
    VehicleTrafficData& car = traffic->vehicleObjects[0];
    ASSERT_EQ(car.activeRoadId, 0);
    EXPECT_TRUE(RecordOf(car).cachedIsJointLaneIntersection);

    // Something sits on the first continuation where the joining check looks.
    traffic->vehicleObjects.emplace_back(nullptr, std::vector<engine::Transform*>{}, nullptr, nullptr,
                                         nullptr);
    // On this lane of 40 units, 0.6 is 24 units in. The second continuation stays empty, so one
    // blocked lane is enough to hold the car back.
    Lane(1, 0).activeAiVehicles.emplace_back(1, 0.6f, 0, 4);
    Lane(1, 0).totalActiveAiVehicles = 1;
    // Puts the car 0.2 units before the end of its 200 unit lane, so it gets there well within the
    // 30 steps.
    RecordOf(car).vehicleProgress = 0.999f;
    Step(30);
    EXPECT_EQ(car.activeRoadId, 0) << "waits on its lane";
    // Progress stops at exactly 1 while waiting, so the car neither overshoots the lane nor loses
    // its place at the end.
    EXPECT_FLOAT_EQ(RecordOf(car).vehicleProgress, 1);
    EXPECT_FLOAT_EQ(RecordOf(car).vehicleSpeed, 0);

    Lane(1, 0).activeAiVehicles.clear();
    Lane(1, 0).totalActiveAiVehicles = 0;
    // A single step is enough for the change, because the car already stands at the lane's end.
    Step();
    EXPECT_EQ(car.activeRoadId, 1);
    // Both continuations are empty now, so the car is the first in its list whichever of the two
    // it takes.
    EXPECT_EQ(car.activeIdInLane, 0);
    // The old lane has to give up its record, or cars behind would go on stopping for a car that
    // has left.
    EXPECT_EQ(Lane(0).totalActiveAiVehicles, 0);
    EXPECT_NEAR(RecordOf(car).vehicleProgress, 0, 0.05f);
}

TEST_F(TrafficLaneManagerRuntimeTest, WithoutAPlayerNothingIsRecycledAndModesStay) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    AddRoad({{{50, 0, 0}, {50, 0, 2000}}});
    MakeRuntime(3);
    StartTraffic();
    traffic->ClearMonitoredTransforms();
    EXPECT_TRUE(traffic->GetValidSpawnRoadIds(true).empty());
    std::vector<int> modes;
    for (VehicleTrafficData& car : traffic->vehicleObjects) {
        // Marks every car as ready to be recycled, so that only the absence of a player can keep
        // them in place.
        car.canBeRecycled = true;
        modes.push_back(RecordOf(car).calculationMode);
    }
    const Vector3 firstPlace = traffic->vehicleObjects[0].wantedPosition;
    const int road = traffic->vehicleObjects[0].activeRoadId;
    // Runs one second past the interval, so a recycling pass has come due.
    StepSeconds(traffic->recycleIntervalSeconds + 1);
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_EQ(RecordOf(traffic->vehicleObjects[i]).calculationMode, modes[i]);
    EXPECT_EQ(traffic->vehicleObjects[0].activeRoadId, road);
    // Shows that the runtime was still updating: unchanged modes and roads would mean little if
    // nothing had moved.
    EXPECT_GT((traffic->vehicleObjects[0].wantedPosition - firstPlace).magnitude(), 0) << "they still drive";
}

TEST_F(TrafficLaneManagerRuntimeTest, FarCarsAreRecycledToSpawnPointsAwayFromThePlayer) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    AddRoad({{{50, 0, 0}, {50, 0, 2000}}});
    MakeRuntime(4);
    StartTraffic();
    // The player rides to the middle of the roads: the cars behind are far and get re-placed.
    player->transform().SetPosition({25, 0, 1000});
    // Half a second past the interval leaves time for the recycling pass to run and place the
    // cars.
    StepSeconds(traffic->recycleIntervalSeconds + 0.5f);
    for (VehicleTrafficData& car : traffic->vehicleObjects) {
        const float distance = (car.wantedPosition - player->transform().position()).magnitude();
        // 100 units is the outer limit of mode 1, so a car does not appear close to the player.
        EXPECT_GE(distance, 100) << "never spawned within band 1 of the player";
        EXPECT_GE(car.activeRoadId, 0);
    }
    const int counted = traffic->calcMode0Count + traffic->calcMode1Count + traffic->calcMode2Count +
                        traffic->calcMode3Count + traffic->calcMode4Count;
    // Placing a car elsewhere changes its mode as well, so it must leave one counter when it
    // enters another.
    EXPECT_EQ(counted, traffic->vehicleObjectsCount);
}

TEST_F(TrafficLaneManagerRuntimeTest, ASecondMapSwitchReplacesUnplacedCarsWithoutLosingCount) {
    player->transform().SetPosition({0, 0, -5000});
    AddRoad({{{0, 0, 0}, {0, 0, 2000}}});
    AddRoad({{{50, 0, 0}, {50, 0, 2000}}});
    MakeRuntime(3);
    StartTraffic();
    // Activating the map again takes the cars off their lanes at once, before any step; -1 means
    // on no lane. The lane counts drop to 0 with them.
    traffic->SetActiveMap(0);
    for (const VehicleTrafficData& car : traffic->vehicleObjects) EXPECT_EQ(car.activeLaneId, -1);
    EXPECT_EQ(Lane(0).totalActiveAiVehicles + Lane(1).totalActiveAiVehicles, 0);
    // The cars are placed again while stepping, not inside SetActiveMap.
    Step(2);
    int placed = 0;
    // Adds 1 for each car that is on a lane again.
    for (const VehicleTrafficData& car : traffic->vehicleObjects) placed += car.activeLaneId >= 0;
    EXPECT_EQ(placed, traffic->vehicleObjectsCount);
    const int counted = traffic->calcMode0Count + traffic->calcMode1Count + traffic->calcMode2Count +
                        traffic->calcMode3Count + traffic->calcMode4Count;
    EXPECT_EQ(counted, traffic->vehicleObjectsCount);
    traffic->SetActiveMap(5);
    EXPECT_EQ(traffic->cachedActiveMap, 0) << "an unknown map changes nothing";
}

TEST_F(TrafficLaneManagerRuntimeTest, LanesOfNoLengthAndClosingRoadsAreSafe) {
    // Start and end are the same point, so the measured distance is 0.
    AddRoad({{{5, 0, 5}, {5, 0, 5}}});
    MakeRuntime(1);
    Step(3);
    traffic->SetActiveMap(0);
    // Must stay above 0, since a speed is divided by this length to get progress along the lane.
    EXPECT_GT(Runtime::LaneLength(Lane(0)), 0);
    EXPECT_EQ(traffic->CheckBlockage(Lane(0), 0.5f, 0, 1), Blockage::None);
    // Closing a road is refused with an exception, both for one road and for a list.
    EXPECT_THROW(traffic->CloseRoad(0), std::logic_error);
    EXPECT_THROW(traffic->CloseRoads({0}), std::logic_error);
}

TEST_F(TrafficLaneManagerRuntimeTest, DistancesAreTakenToTheNearestCopyOfTheWrappedWorld) {
    AddRoad({{{0, 0, 0}, {0, 0, 100}}});
    MakeRuntime(1).mapSize = 2000;
    traffic->AddMonitoredTransform(&player->transform());
    player->transform().SetPosition({-990, 0, 0});
    // Straight across, the points are 1980 units apart, but over the edge of the 2000 unit map
    // only 20, and 20 * 20 = 400. The next line does the same along z.
    EXPECT_FLOAT_EQ(traffic->WrappedSqrDistance({990, 0, 0}, {-990, 0, 0}), 400);
    EXPECT_FLOAT_EQ(traffic->WrappedSqrDistance({10, 0, 990}, {10, 0, -990}), 400);
    // Points less than half a map apart are not wrapped: 30 * 30 + 40 * 40 = 2500.
    EXPECT_FLOAT_EQ(traffic->WrappedSqrDistance({0, 0, 0}, {30, 0, 40}), 2500);
    const Vector3 drawn = traffic->NearestImageOfPlayer({995, 1, 20});
    // The player is at x = -990, so 995 is moved by one map size: 995 - 2000 = -1005, which is 15
    // units away instead of 1985. Height and the near z stay as they are.
    EXPECT_FLOAT_EQ(drawn.x, -1005);
    EXPECT_FLOAT_EQ(drawn.y, 1);
    EXPECT_FLOAT_EQ(drawn.z, 20);
}

TEST_F(TrafficLaneManagerRuntimeTest, MonitoredTransformsRefuseNullAndRemoveEveryCopy) {
    MakeRuntime(1);
    traffic->AddMonitoredTransform(nullptr);
    EXPECT_TRUE(traffic->trafficMonitoredTransforms.empty());
    traffic->AddMonitoredTransform(&player->transform());
    // Adding the same transform twice is accepted, so one removal has to take out both entries;
    // the cached count shows if one is left.
    traffic->AddMonitoredTransform(&player->transform());
    traffic->RemoveMonitoredTransform(&player->transform());
    EXPECT_EQ(traffic->cachedTrafficMonitoredTransformCount, 0);
    traffic->AddMonitoredTransform(&player->transform());
    traffic->ClearMonitoredTransforms();
    EXPECT_TRUE(traffic->trafficMonitoredTransforms.empty());
}

}  // namespace
}  // namespace traffic_test
