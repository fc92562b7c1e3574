// Cross-promotion in the game executable, against the dev server: the pause screen shows an advert,
// a controller reaches it, and its confirm pings a click and opens (a scripted run logs) its link;
// offline no advert is shown or reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "DevServer.h"
#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

class PromotionRun : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::DevServer::Options options;
        options.dataDir = (directory / "server").string();
        options.logRequests = false;
        server = std::make_unique<devserver::DevServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    void TearDown() override {
        server->Stop();
        if (!HasFailure()) std::filesystem::remove_all(directory);
    }

    // The settings that point the game at the dev server, with the reachability given.
    std::string ServerSettings(const std::string& reachability) const {
        std::string lines;
        for (const auto& [name, value] : server->GameSettings())
            lines += "setting " + name + " \"" + (name == "net.reachability" ? reachability : value) + "\"\n";
        return lines;
    }

    // In the first city: pause, wait for the pause advert's image (online), connect a pad, one step up
    // (from the first button round to the advert, the list's last entry), confirm, and quit once the
    // pings are out. The download and the pings take real time while the frames of a --dt run go as
    // fast as they can, so the script waits on them instead of on a time.
    int RunPauseAndPickTheAdvert(const std::string& reachability, DrivoraRun& run) {
        const bool online = reachability != "none";
        const auto script =
            DrivoraRun::WriteFile(directory / (reachability + ".txt"), ServerSettings(reachability) + R"(
at 0.5 key escape down
at 0.54 key escape up
wait screen Pause 10
)" + (online ? "wait promo.square_ready.0 true 120\n" : "") + R"(
at 2.0 controller Xbox_Wireless_Controller
at 2.5 button 1 11 down
at 2.54 button 1 11 up
at 3.0 button 1 0 down
at 3.04 button 1 0 up
at 3.1 wait promo.pings 0 120
at 4.0 quit
)");
        return run.Run(directory / reachability,
                       {"--seed", "4", "--dt", "0.02", "--start", "map:0", "--input", script.string()});
    }

    std::string GameLog(const std::string& reachability) const {
        return DrivoraRun::ReadFile(directory / reachability / "drivora.log");
    }

    const std::filesystem::path directory = DrivoraRun::TestDirectory();
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(PromotionRun, ThePauseScreenAdvertIsReachedByControllerAndItsConfirmPingsAndOpensTheLink) {
    DrivoraRun run;
    run.quietLog = false;
    ASSERT_EQ(RunPauseAndPickTheAdvert("reachable", run), 0) << run.stderrText;
    const auto pings = nlohmann::json::parse(server->pings().ToJson())["primary"];
    ASSERT_TRUE(pings.contains("click")) << pings.dump();
    ASSERT_EQ(pings["click"].size(), 1u) << pings.dump();
    const std::string clicked = pings["click"].begin().key();  // "1/<advert id>"
    EXPECT_EQ(pings["click"][clicked], 1);
    EXPECT_EQ(pings["track"][clicked], 1) << "the advert clicked was shown, and reported once";
    const std::string log = GameLog("reachable");
    EXPECT_NE(log.find("it would have opened 'https://play.google.com/store/apps/details?id="),
              std::string::npos)
        << log;
}

TEST_F(PromotionRun, OfflineNoAdvertIsShownOrReported) {
    DrivoraRun run;
    run.quietLog = false;
    ASSERT_EQ(RunPauseAndPickTheAdvert("none", run), 0) << run.stderrText;
    EXPECT_EQ(server->pings().Total(devserver::HostRole::Primary), 0);
    EXPECT_EQ(GameLog("none").find("it would have opened"), std::string::npos);
}

}  // namespace
