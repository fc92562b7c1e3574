// Banner adverts across a session in the real executable, with adverts on: none over the loading
// screen or the ride; the pause screen's square advert (slot 1) beside its menu; back in the garage
// the smart banner (slot 0) in the strip along the top. Headless, the screen is 1280 by 720 pixels at
// 160 dpi, so dp and pixels agree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

TEST(BannerScriptedRun, TheBannersFollowTheScreensFromTheRideToThePauseScreenAndBackToTheGarage) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto input = DrivoraRun::WriteFile(directory / "banners.txt",
                                             "setting ads.enabled true\n"
                                             "setting ads.auto_close_seconds 1\n"
                                             "at 1 key escape down\n"
                                             "at 1.05 key escape up\n"
                                             "at 2 expect screen Pause\n"
                                             "at 3 key escape down\n"
                                             "at 3.05 key escape up\n"
                                             "at 4 expect screen Ingame\n"
                                             "at 4.5 tap 160 64\n"  // the garage button of the ride
                                             "wait screen BikeSelect 20\n"
                                             "at 8 expect screen BikeSelect\n");
    const auto trace = directory / "banners.jsonl";
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "data", {"--dt", "0.02", "--seed", "1", "--start", "map:0", "--input",
                                           input.string(), "--trace", trace.string(), "--trace-every", "5"}),
              0)
        << run.stderrText;

    std::vector<nlohmann::json> pauseBanners;
    nlohmann::json last;
    for (const std::string& text : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const nlohmann::json line = nlohmann::json::parse(text);
        const std::string screen = line["screen"];
        const nlohmann::json& banners = line["banners"];
        ASSERT_TRUE(banners.is_array()) << text;
        EXPECT_LE(banners.size(), 1u) << "one banner at a time: " << text;
        if (screen == "Loading" || screen == "Ingame") {
            EXPECT_TRUE(banners.empty()) << text;
        }
        if (screen == "Pause" && !banners.empty()) pauseBanners.push_back(banners[0]);
        last = line;
    }

    ASSERT_FALSE(pauseBanners.empty()) << "the pause screen showed its advert";
    for (const nlohmann::json& banner : pauseBanners) {
        EXPECT_EQ(banner["slot"], 1);
        const std::vector<float> rect = banner["rect"];
        EXPECT_EQ(rect[2], 300);  // the medium rectangle fits the area
        EXPECT_EQ(rect[3], 250);
        EXPECT_GE(rect[0], 640) << "beside the menu, on the right";
        EXPECT_NEAR(rect[1] + rect[3] / 2, 360, 2) << "centred on the screen's height";
    }
    EXPECT_EQ(last["screen"], "BikeSelect");
    ASSERT_EQ(last["banners"].size(), 1u);
    EXPECT_EQ(last["banners"][0]["slot"], 0);
    EXPECT_EQ(last["banners"][0]["rect"], nlohmann::json::parse("[0,0,1280,90]")) << "the top strip";
}

}  // namespace
