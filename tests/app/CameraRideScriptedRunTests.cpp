// The executable rides the first city by script: full throttle, then bends left and right. In every
// frame's trace line the camera stands at the third-person distance from what it follows and behind
// the riding bike.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    return std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>(),
                      a[2].get<double>() - b[2].get<double>());
}

// The shortest signed difference b - a of two compass headings, degrees.
double HeadingDifference(double a, double b) {
    return std::fmod(b - a + 540, 360) - 180;
}

TEST(CameraRideScriptedRun, TheCameraStaysBehindTheRidingBikeThroughTheBends) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto script = DrivoraRun::WriteFile(directory / "bends.txt", R"(
at 0 hold w 14
at 2 hold a 0.3
at 3 hold d 0.6
at 4.5 hold a 0.6
at 6 hold d 0.6
at 7.5 hold a 0.6
at 9 hold d 0.6
at 10.5 hold a 0.3
at 13 quit
)");
    const auto trace = directory / "trace.jsonl";
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "data", {"--dt", "0.02", "--seed", "3", "--start", "map:0", "--input",
                                           script.string(), "--trace", trace.string(), "--trace-every", "1"}),
              0)
        << run.stderrText;

    // Third person: 6 behind what it follows and 3 above it, plus the pitch follow (-1.5 .. 0.6) x 3.
    const double nearest = 6, furthest = std::hypot(6.0, 3 + 3 * 0.6) + 0.01;
    int riding = 0;
    double turned = 0, lastHeading = 0;
    for (const std::string& text : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const auto line = nlohmann::json::parse(text);
        if (line["screen"] != "Ingame" || line["bike"].is_null()) continue;
        const auto& bike = line["bike"];
        const auto& camera = line["camera"];
        ASSERT_EQ(camera["angle"], 0);
        ASSERT_FALSE(camera["target"].is_null()) << text;
        const double distance = Distance(camera["pos"], camera["target"]);
        EXPECT_GE(distance, nearest - 1e-3) << text;
        EXPECT_LE(distance, furthest) << text;
        if (bike["crashed"].get<bool>() || bike["mph"].get<double>() < 10) continue;
        // Riding: the camera looks at the bike from behind.
        const double dx = bike["pos"][0].get<double>() - camera["pos"][0].get<double>();
        const double dz = bike["pos"][2].get<double>() - camera["pos"][2].get<double>();
        const double heading = bike["heading"].get<double>();
        EXPECT_LT(std::fabs(HeadingDifference(heading, std::atan2(dx, dz) * 180 / M_PI)), 30) << text;
        if (riding++ > 0) turned += std::fabs(HeadingDifference(lastHeading, heading));
        lastHeading = heading;
    }
    EXPECT_GT(riding, 300) << "frames riding";
    EXPECT_GT(turned, 90) << "bends both ways";
}

}  // namespace
