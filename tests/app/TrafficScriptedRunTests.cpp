// Two minutes of riding the first city in the real executable: the traffic pool fills (police first),
// far cars are recycled, and at every check no two lane cars stand inside each other and none sinks
// below its lane.
#include <gtest/gtest.h>

#include <string>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

TEST(TrafficScriptedRun, TwoMinutesOfRidingKeepTrafficOnItsLanesAndRecycleFarCars) {
    const auto directory = DrivoraRun::TestDirectory();
    std::string script = "at 0 hold w 120\n";
    for (int turn = 0; turn < 12; ++turn)
        script += "at " + std::to_string(4 + turn * 10) + (turn % 2 ? " hold a 1.2\n" : " hold d 1.2\n");
    script += "at 5 expect traffic.ready true\nat 5 expect traffic.pool > 40\nat 5 expect traffic.cops 5\n";
    for (int second = 5; second <= 120; second += 5) {
        script += "at " + std::to_string(second) + " expect traffic.overlapping 0\n";
        script += "at " + std::to_string(second) + " expect traffic.below_lane 0\n";
    }
    script += "at 119 expect traffic.recycled > 0\n";
    const auto ride = DrivoraRun::WriteFile(directory / "ride.txt", script);
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "data",
                      {"--dt", "0.02", "--seed", "3", "--start", "map:0", "--input", ride.string()}),
              0)
        << run.stderrText;
}

}  // namespace
