/*
 * Checks how reachability is derived from a list of network interfaces, and how a setting
 * overrides that. The first test feeds hand-made interfaces to FromInterfaces; the second parses
 * setting strings, then overrides the setting and asks Application, which needs a living
 * HttpClient to answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/InternetReachability.h"
#include "platform/net/NetworkSettings.h"
#include "support/LogCapture.h"

using engine::InternetReachability;
using engine::NetworkReachability;
using Interface = InternetReachability::Interface;

TEST(Reachability, OnlyARunningNonLoopbackInterfaceWithAnAddressCounts) {
    struct Case {
        std::vector<Interface> interfaces;
        NetworkReachability expected;
    };
    const Interface loopback{true, true, true, true};
    // The one interface that counts. The others differ from it in a flag or two: cableOut in the
    // second, loopback in the third, noAddress in the fourth, down in the first two.
    const Interface wired{true, true, false, true};
    const Interface cableOut{true, false, false, true};
    const Interface down{false, false, false, true};
    const Interface noAddress{true, true, false, false};
    const Case cases[] = {
        {{}, NetworkReachability::NotReachable},
        {{loopback}, NetworkReachability::NotReachable},
        {{loopback, cableOut, down, noAddress}, NetworkReachability::NotReachable},
        {{loopback, wired}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {{noAddress, wired}, NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(InternetReachability::FromInterfaces(cases[i].interfaces), cases[i].expected)
            << "case " << i;
    }
}

TEST(Reachability, TheSettingDecidesAndTheEngineReportsIt) {
    using Setting = InternetReachability::Setting;
    EXPECT_EQ(InternetReachability::ParseSetting("auto"), Setting::Auto);
    // Mixed and upper case are accepted as well as lower case.
    EXPECT_EQ(InternetReachability::ParseSetting("Reachable"), Setting::Reachable);
    EXPECT_EQ(InternetReachability::ParseSetting("NONE"), Setting::None);
    {
        LogCapture log;
        // An unknown word falls back to Auto and leaves a message that names the accepted words.
        EXPECT_EQ(InternetReachability::ParseSetting("sometimes"), Setting::Auto);
        EXPECT_TRUE(log.Saw("'sometimes' is none of auto, reachable, none"));
    }

    const engine::HttpClient client;  // answers the engine's reachability while it runs
    engine::Settings::Override(engine::NetworkSettings::ReachabilityName, "reachable");
    EXPECT_EQ(engine::Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Settings::Override(engine::NetworkSettings::ReachabilityName, "none");
    EXPECT_EQ(engine::Application::internetReachability(), NetworkReachability::NotReachable);
    // Overrides are static state that would outlast this test, so they are dropped at the end.
    engine::Settings::ResetForTests();
}
