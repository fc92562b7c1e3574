// The garage played through the game executable by a script, tapping where the buttons are drawn:
// browsing, a bike too dear, the workshop's paint bought and worn, then a ride in the city on it (after
// the interstitial of the level enter, closed).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/DrivoraRun.h"

namespace vehicle_test {
namespace {

using testing_support::DrivoraRun;

TEST(GarageScriptedRun, BrowseBuyPaintAndRideTheBikeInTheCity) {
    const auto directory = DrivoraRun::TestDirectory();
    // Screen pixels of the 1280 x 720 headless screen, top-left origin; the menus and the out-of-fuel
    // screen keep clear of the 90-pixel banner strip.
    const auto script = DrivoraRun::WriteFile(directory / "garage.txt", R"(
at 0.2 expect garage.bike 0
at 0.3 tap 870 425              # next bike
at 0.5 expect garage.bike 1
at 0.6 tap 1096 650             # its unlock button: 25,000 credits, 10,000 in hand
wait popup "NOT ENOUGH CREDITS!" 2
at 0.8 tap 640 500              # ok
at 1.0 expect popup null
at 1.1 tap 410 425              # back to the first bike, which is owned
at 1.3 expect garage.bike 0
at 1.4 tap 1096 650             # continue to the workshop
wait screen BikeCustomise 3
at 1.6 tap 154 255              # the paint category
at 1.8 expect garage.category 1
at 1.9 tap 374 670              # the second paint: ocean blue, 2,000 credits
at 2.1 tap 1154 550             # choose it
wait popup "PURCHASE PAINT?" 2
at 2.3 tap 795 500              # purchase
at 2.5 expect credits 8000
at 2.5 expect garage.paint 1
at 2.6 tap 1096 650             # ride
wait screen LevelSelect 3
at 2.8 tap 250 471              # the first city
wait ads.showing interstitial 10   # the interstitial, after its wait screen
at 3.0 tap 1236 44              # its close button
wait screen ControlSelect 20
at 3.0 tap 465 392              # steer with buttons
at 3.3 tap 810 400              # right handed
wait screen Pause 3
at 3.5 tap 475 210              # resume
wait screen Ingame 3
at 3.6 hold w 4                 # throttle
at 7.8 expect garage.miles > 0.005
at 7.8 expect garage.paint 1
at 7.9 quit
)");
    const auto trace = directory / "trace.jsonl";
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "data", {"--dt", "0.02", "--seed", "3", "--start", "garage", "--input",
                                           script.string(), "--trace", trace.string()}),
              0)
        << run.stderrText;
    bool rode = false;
    for (const std::string& line : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const auto state = nlohmann::json::parse(line);
        if (state["screen"] == "Ingame" && state["map"] == 0) rode = true;
    }
    EXPECT_TRUE(rode);
}

}  // namespace
}  // namespace vehicle_test
