// Adverts and consent played through the game executable, as a player in a region that asks for
// consent meets them: the consent screen and form at the first launch, the interstitial of the level
// enter, running out of fuel and refuelling (an interstitial when one is ready, no reward), and in a
// later launch a rewarded advert watched to the end, whose credits a third launch finds stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "app/DrivoraRun.h"
#include "scene/SceneContent.h"

namespace {

using testing_support::DrivoraRun;

// A copy of the content folder whose tank holds `maxFuel` miles.
std::filesystem::path ContentWithTank(const std::filesystem::path& directory, float maxFuel) {
    const std::filesystem::path source = SceneContent::Directory();
    const auto content = directory / "content";
    std::filesystem::copy(source, content, std::filesystem::copy_options::recursive);
    nlohmann::json tuning = nlohmann::json::parse(DrivoraRun::ReadFile(content / "tuning.json"));
    tuning["FuelManager"]["MaxFuel"] = maxFuel;
    DrivoraRun::WriteFile(content / "tuning.json", tuning.dump(2));
    return content;
}

std::set<std::string> ScreensShown(const std::filesystem::path& trace) {
    std::set<std::string> screens;
    for (const std::string& line : DrivoraRun::Lines(DrivoraRun::ReadFile(trace)))
        screens.insert(nlohmann::json::parse(line)["screen"].get<std::string>());
    return screens;
}

TEST(AdsScriptedRun, ConsentInterstitialsRefuelAndARewardThatIsPaidAndStored) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto data = directory / "data";
    const std::string settings = "setting consent.region eea\nsetting content_dir \"" +
                                 ContentWithTank(directory, 0.03f).string() + "\"\n";
    // Screen pixels of the 1280 x 720 headless screen, top-left origin; the menus and the out-of-fuel
    // screen keep clear of the 90-pixel banner strip.
    const auto ride = DrivoraRun::WriteFile(directory / "ride.txt", settings + R"(
# --start has agreed to the consent form and closed the level enter's interstitial.
at 0 expect ads.consent obtained
at 0 expect ads.granted true
at 0 expect ads.interstitials 1
at 0 expect ads.showing null
at 0 expect credits 10000
at 0.1 key w down
wait screen OutOfFuel 30
at 0.2 key w up
at 0.2 expect fuel 0.03                  # refilled behind the refuel screen
at 0.2 expect ads.interstitial_ready true
at 2.0 tap 640 425                       # the refuel button does nothing while the tank fills
at 2.5 expect screen OutOfFuel
at 5.8 tap 640 425                       # continue
wait ads.showing interstitial 5          # after its wait screen
at 6.0 expect screen Ingame
at 6.5 tap 1236 44                       # the advert's close button
wait ads.showing null 2
at 6.6 expect ads.interstitials 2
at 6.6 expect credits 10000              # a refuel advert pays nothing
at 6.7 quit
)");
    DrivoraRun first;
    ASSERT_EQ(first.Run(data, {"--dt", "0.02", "--seed", "5", "--start", "map:0", "--input", ride.string(),
                               "--trace", (directory / "ride.jsonl").string()}),
              0)
        << first.stderrText;
    EXPECT_EQ(ScreensShown(directory / "ride.jsonl").count("AdPersonalisation"), 1u)
        << "the consent screen comes before the form";

    const auto reward = DrivoraRun::WriteFile(directory / "reward.txt", settings + R"(
at 0 expect ads.consent obtained         # remembered: no consent screen this time
at 0 expect ads.granted true
wait ads.reward_ready true 5
at 0.2 expect credits 10000
at 0.3 tap 528 132                       # the credits counter, below the banner: an advert for credits
wait ads.showing rewarded 5
at 6.5 tap 1236 44                       # closed once it has played to the end (5 s)
wait popup "CREDITS REWARDED!" 5
at 6.6 expect credits 13500
at 6.6 quit                              # at once: the credits are already stored
)");
    DrivoraRun second;
    ASSERT_EQ(second.Run(data, {"--dt", "0.02", "--seed", "6", "--start", "garage", "--input",
                                reward.string(), "--trace", (directory / "reward.jsonl").string()}),
              0)
        << second.stderrText;
    EXPECT_EQ(ScreensShown(directory / "reward.jsonl").count("AdPersonalisation"), 0u);

    const auto check = DrivoraRun::WriteFile(directory / "check.txt", settings + R"(
at 0.1 expect credits 13500
at 0.2 quit
)");
    DrivoraRun third;
    EXPECT_EQ(third.Run(data, {"--dt", "0.02", "--start", "garage", "--input", check.string()}), 0)
        << third.stderrText;
}

}  // namespace
