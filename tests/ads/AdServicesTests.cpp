// What the ad code takes from the device services: analytics values by type, the player's id for the
// ad adapters, the consent debug geography, the store's ad units and the screen density.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "platform/engine/Screen.h"
#include "platform/sdk/LocalAnalyticsService.h"
#include "platform/sdk/LocalConsentService.h"
#include "services/FirebaseManager.h"

namespace {

using testing_support::Ads;
using Format = engine::AdNetwork::Format;

// Re-reads the whole sink file on each call and keeps file order, so callers may index events by
// the order they were sent. A sink that can't be opened gives an empty list, and a line that isn't
// JSON makes the parse throw and fails the test.
std::vector<nlohmann::json> AnalyticsEvents(const std::string& name) {
    std::vector<nlohmann::json> events;
    std::ifstream file(engine::LocalAnalyticsService::SinkPath());
    for (std::string line; std::getline(file, line);) {
        nlohmann::json event = nlohmann::json::parse(line);
        // A record without one of these keys compares unequal and is passed over, because the
        // lookup on a non-const object yields null instead of throwing.
        if (event["kind"] == "event" && event["name"] == name) events.push_back(event);
    }
    return events;
}

TEST_F(Ads, AnalyticsGetsTheTimingsAsFloatsAndTheErrorCodesAsIntegers) {
    // Set before the boot so that the first automatic load already fails, which gives the second
    // half of the test its failure event.
    engine::Settings::Override("ads.fill_rate", "0");
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Run(0.5f);
    const auto timings = AnalyticsEvents("admob_ttl");
    ASSERT_GE(timings.size(), 2u);
    // The type is checked as well as the value: a whole number of seconds sent as an integer would
    // fail here. The two timings are told apart only by position, partial first and full second.
    EXPECT_TRUE(timings[0]["params"]["init_partial"].is_number_float());
    EXPECT_TRUE(timings[1]["params"]["init_full"].is_number_float());
    EXPECT_GT(timings[1]["params"]["init_full"].get<double>(), 0);
    const auto failures = AnalyticsEvents("interstitial_ad_load_failed");
    ASSERT_FALSE(failures.empty());
    EXPECT_TRUE(failures[0]["params"]["error"].is_number_integer());
    EXPECT_EQ(failures[0]["params"]["error"], 3) << "the local network's no-fill code";
}

TEST_F(Ads, ThePlayersIdGoesToTheAdaptersOnlyWithAGrant) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Run(0.2f);
    const std::string id = FirebaseManager::instance->persistantUserId;
    // The length check also keeps the id from being empty, which would make the granted and
    // refused expectations below identical.
    ASSERT_EQ(id.size(), 36u);
    for (bool granted : {true, false}) {
        Manager().SetPersonalisationGranted(granted);
        Manager().DestroyRewardAd(0);  // frees the slot, so the next call loads it again
        Run(0.1f);
        // Counted after the slot is freed and the frames have run, so the growth checked below
        // comes from the explicit load.
        const size_t before = Network().requests().size();
        Manager().LoadRewardAd(false);
        Run(0.2f);
        ASSERT_GT(Network().requests().size(), before);
        const auto& request = Network().requests().back().request;
        // The two strings run in opposite directions: a grant gives npa "0" and consent string
        // "1", a refusal gives npa "1" and consent string "0".
        EXPECT_EQ(request.extras.at("npa"), granted ? "0" : "1");
        ASSERT_TRUE(request.adapterConsent);
        EXPECT_EQ(request.adapterConsent->dataUseConsent, granted);
        EXPECT_EQ(request.adapterConsent->userId, granted ? id : "") << "granted " << granted;
        EXPECT_EQ(request.adapterConsent->gdprConsentString, granted ? "1" : "0");
    }
}

class DebugGeography : public Ads, public ::testing::WithParamInterface<bool> {};

TEST_P(DebugGeography, TheAnalyticsDebugSwitchAsksForConsentAsInTheEea) {
    const bool debug = GetParam();
    engine::Settings::Override("services.debug", debug ? "true" : "false");
    // A region that needs no consent leaves the debug switch as the one thing that can bring up
    // the explanation screen.
    engine::Settings::Override("consent.region", "other");
    Boot();
    // Waits for either screen, so a wrong outcome is reported by the exact comparison at the end
    // and not as a time-out.
    ASSERT_TRUE(
        RunUntil([] { return Active() == Screen::BikeSelect || Active() == Screen::AdPersonalisation; }, 3));
    const auto request = engine::LocalConsentService::Get().lastRequest();
    ASSERT_TRUE(request);
    using Geography = engine::ConsentService::DebugGeography;
    EXPECT_EQ(request->debugGeography, debug ? Geography::EEA : Geography::Disabled);
    EXPECT_EQ(Active(), debug ? Screen::AdPersonalisation : Screen::BikeSelect);
}

INSTANTIATE_TEST_SUITE_P(Switch, DebugGeography, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Debug" : "Normal"; });

// The name becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits and underscores.
struct StoreCase {
    const char* name;
    const char* target;  // "store.target"
    const char* prefix;  // of every ad unit asked for
};

class StoreAdUnits : public Ads, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreAdUnits, TheActiveStoreChoosesTheAdUnits) {
    engine::Settings::Override("store.target", GetParam().target);
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Run(0.2f);
    for (Format format : {Format::Interstitial, Format::Rewarded, Format::Banner}) {
        const auto units = UnitsAsked(format);
        ASSERT_FALSE(units.empty());
        // Searching backwards from position 0 makes this a plain prefix test. The slash in the
        // prefix matters: "local-3p/..." does not start with "local/", so the two families can't
        // be confused.
        for (const std::string& unit : units) EXPECT_EQ(unit.rfind(GetParam().prefix, 0), 0u) << unit;
    }
}

// The unspecified store expects the same prefix as Google Play, which pins down the fallback.
INSTANTIATE_TEST_SUITE_P(Stores, StoreAdUnits,
                         ::testing::Values(StoreCase{"GooglePlay", "0", "local/"},
                                           StoreCase{"Amazon", "1", "local-3p/"},
                                           StoreCase{"NotSpecified", "3", "local/"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ads, TheScreenDensityComesFromTheNativeBridge) {
    engine::Screen::SetDpi(480);
    Boot();
    Frame();
    EXPECT_FLOAT_EQ(Manager().scrDPI, 480);
    // Density-independent pixels are counted at 160 to the inch, so 1080 px at 480 dpi is 1080 *
    // 160 / 480 = 360.
    EXPECT_FLOAT_EQ(Manager().PxToDp(1080), 360);
}

}  // namespace
