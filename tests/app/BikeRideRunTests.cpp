// Scripted headless rides on the first city with the real executable: the player's keys from the
// spawn point, checked through the trace's bike key.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

// Rides the script on map 0 (after the route has arrived in game) and answers the trace's bike states
// in game, in order.
std::vector<nlohmann::json> Ride(const std::string& script, int& status, std::string& errors) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto input = DrivoraRun::WriteFile(directory / "ride.txt", script);
    const auto trace = directory / "trace.jsonl";
    DrivoraRun run;
    status = run.Run(directory / "data", {"--dt", "0.02", "--seed", "1", "--start", "map:0", "--input",
                                          input.string(), "--trace", trace.string(), "--trace-every", "5"});
    errors = run.stderrText;
    std::vector<nlohmann::json> bike;
    for (const std::string& line : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const auto state = nlohmann::json::parse(line);
        if (state["screen"] == "Ingame" && state.contains("bike") && !state["bike"].is_null())
            bike.push_back(state["bike"]);
    }
    return bike;
}

// Straight rides that must stay upright all the way: from the spawn point at once, and after the bike
// has stood still long enough for its body to fall asleep (the throttle must wake it at once).
TEST(BikeRide, FullThrottleStaysUprightFromTheSpawnPointAndAfterStandingStill) {
    const char* scripts[] = {
        "at 0 hold w 20\n"
        "at 20 expect bike.crashed false\n"
        "expect bike.mph > 60\n",
        "at 6 expect bike.mph < 0.01\n"
        "at 6 hold w 4\n"
        "at 6.5 expect bike.mph > 2\n"
        "at 10 expect bike.crashed false\n"
        "expect bike.mph > 20\n",
    };
    for (const char* script : scripts) {
        int status = 0;
        std::string errors;
        const auto states = Ride(script, status, errors);
        ASSERT_EQ(status, 0) << script << errors;
        ASSERT_FALSE(states.empty());
        for (const auto& bike : states) {
            EXPECT_LT(std::abs(bike["lean"].get<float>()), 20) << bike.dump();
            EXPECT_FALSE(bike["crashed"].get<bool>()) << bike.dump();
        }
    }
}

TEST(BikeRide, AHardTurnAtSpeedLeansIntoItAndStaysUpright) {
    int status = 0;
    std::string errors;
    const auto states = Ride(
        "at 0 hold w 9\n"
        "at 6 hold d 2.5\n"
        "at 7.5 expect bike.lean < -2\n"
        "at 9 expect bike.crashed false\n",
        status, errors);
    ASSERT_EQ(status, 0) << errors;
    float turned = 0;
    for (size_t i = 1; i < states.size(); ++i) {
        const float step = states[i]["heading"].get<float>() - states[i - 1]["heading"].get<float>();
        turned += std::remainder(step, 360.0f);
    }
    EXPECT_GT(turned, 20) << "it turned right";
}

TEST(BikeRide, RidingIntoAWallThrowsTheRiderOffAndTheRestTimePutsHimBack) {
    int status = 0;
    std::string errors;
    // Along the avenue, then hard left into the buildings.
    const auto states = Ride(
        "at 0 hold w 7\n"
        "at 2.5 hold a 3\n"
        "at 14 expect bike.crashed false\n"
        "expect bike.rider_on_bike true\n",
        status, errors);
    ASSERT_EQ(status, 0) << errors;
    size_t crash = 0;
    while (crash < states.size() && !states[crash]["crashed"].get<bool>()) ++crash;
    ASSERT_LT(crash, states.size()) << "the wall crashed the bike";
    EXPECT_FALSE(states[crash]["rider_on_bike"].get<bool>()) << "the rider flies off as a ragdoll";
    size_t back = crash;
    while (back < states.size() && states[back]["crashed"].get<bool>()) ++back;
    ASSERT_LT(back, states.size()) << "back on the bike after the rest time";
    EXPECT_TRUE(states[back]["rider_on_bike"].get<bool>());
    EXPECT_LT(std::abs(states[back]["lean"].get<float>()), 1) << "upright again";
}

TEST(BikeRide, RidingOffTheMapEdgeWrapsWithoutACrashOrAJumpInSpeed) {
    int status = 0;
    std::string errors;
    const auto states = Ride("at 0 hold w 30\n", status, errors);
    ASSERT_EQ(status, 0) << errors;
    bool wrapped = false;
    for (size_t i = 1; i < states.size(); ++i) {
        const auto& before = states[i - 1];
        const auto& after = states[i];
        EXPECT_FALSE(after["crashed"].get<bool>());
        if (std::abs(after["pos"][2].get<float>() - before["pos"][2].get<float>()) < 500) continue;
        wrapped = true;
        EXPECT_NEAR(after["pos"][2].get<float>() - before["pos"][2].get<float>(), -2000, 200);
        EXPECT_NEAR(after["mph"].get<float>(), before["mph"].get<float>(), 3) << "no jump in speed";
    }
    EXPECT_TRUE(wrapped) << "the ride reached the map's edge";
}

TEST(BikeRide, AWheelieLiftsTheFront) {
    int status = 0;
    std::string errors;
    const auto states = Ride(
        "at 0 hold w 6\n"
        "at 3 hold down 2\n"
        "at 4.8 expect bike.wheelie > 15\n"
        "at 6 expect bike.crashed false\n",
        status, errors);
    ASSERT_EQ(status, 0) << errors;
}

}  // namespace
