// The slot machinery's timings and its hardened edges: reload after a close, the interstitial without
// its wait screen, floors shared by slots of different lengths, a late load failure while a reward
// advert shows, and a late failure of the first frame's consent update.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "ads/AdsFixture.h"
#include "ads/PersonalisationManager.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/sdk/LocalConsentService.h"
#include "ui/ClickLockManager.h"

namespace {

using testing_support::Ads;
using Format = engine::AdNetwork::Format;
using engine::LocalAdNetwork;

// A reload is seen as growth in the list of requested units, so each count is taken while the
// advert is on screen, just before the close that should add to it.
TEST_F(Ads, AClosedInterstitialReloadsAtOnceAndAClosedRewardFiveSecondsLater) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    ASSERT_TRUE(RunUntil(
        [] { return AdMob_Manager::instance->intIsReady[0] && AdMob_Manager::instance->rewardIsReady[0]; },
        1));

    Manager().ShowInterstitialAd(false, 0);
    ASSERT_TRUE(RunUntil([] { return engine::LocalAdNetwork::Get().showingAd() != 0; }, 1));
    const size_t interstitialLoads = UnitsAsked(Format::Interstitial).size();
    Network().PressClose();
    EXPECT_TRUE(RunUntil([&] { return UnitsAsked(Format::Interstitial).size() > interstitialLoads; }, 0.1f))
        << "the interstitial slot loads again within a few frames of the close";

    Manager().ShowRewardAd(0);
    ASSERT_TRUE(RunUntil([] { return engine::LocalAdNetwork::Get().showingAd() != 0; }, 1));
    const size_t rewardLoads = UnitsAsked(Format::Rewarded).size();
    Network().PressClose();
    // The two waits bracket the delay: nothing may be asked for in the first 4.8 seconds, and a
    // request must follow within the next 0.4, so the reload has to fall at about five seconds.
    Run(4.8f);
    EXPECT_EQ(UnitsAsked(Format::Rewarded).size(), rewardLoads) << "no reward load before five seconds";
    EXPECT_TRUE(RunUntil([&] { return UnitsAsked(Format::Rewarded).size() > rewardLoads; }, 0.4f));
}

TEST_F(Ads, ARewardSlotIgnoresALoadFailureThatArrivesWhileItsAdvertIsShowing) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->rewardIsReady[0]; }, 1));
    Manager().DestroyRewardAd(0);
    // The next reward load fills, and the network reports a failure for it a second later.
    LocalAdNetwork::LoadScript late{LocalAdNetwork::LoadScript::Outcome::Fill, 2, {2, "stale request"}};
    // The delay has to be longer than the load and the opening of the advert, so that the failure
    // lands while the slot is showing. The 1.5 second run further down then carries the test past
    // it.
    late.lateFailureFrames = 60;
    // The script is tied to the unit of the first reward floor and must be in place before the
    // load below asks for that unit.
    Network().ScriptLoad("local/reward/high", late);
    int failures = 0;
    // The event is static and the listener holds a reference to a local counter, so it is removed
    // once the late failure has had time to arrive.
    const int listener = AdMob_Manager::OnRewardAdFailedToLoad.Add([&](const auto&) { ++failures; });
    Manager().LoadRewardAd(false, 0);
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->rewardIsReady[0]; }, 1));
    Manager().ShowRewardAd(0);
    ASSERT_TRUE(RunUntil([] { return LocalAdNetwork::Get().showingAd() != 0; }, 0.5f));
    const size_t rewardLoads = UnitsAsked(Format::Rewarded).size();
    Run(1.5f);
    AdMob_Manager::OnRewardAdFailedToLoad.Remove(listener);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Manager().rewardIsVisible[0]) << "the slot keeps the advert it shows";
    EXPECT_EQ(UnitsAsked(Format::Rewarded).size(), rewardLoads) << "no retry is started";
    // Closing afterwards shows that the slot still follows its normal course and did not lose
    // track of the advert when the failure came in.
    Network().PressClose();
    EXPECT_TRUE(RunUntil([] { return !AdMob_Manager::instance->rewardIsVisible[0]; }, 1));
}

// The 0.7 second limit is what proves the wait screen is skipped: half a second of loading screen
// leaves 0.2 seconds of margin, while the wait screen alone would take a second more.
TEST_F(Ads, WithoutTheWaitScreenTheLevelEntersInterstitialShowsAtOnceAndOnce) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->intIsReady[0]; }, 1));
    Manager().useInterstitialWaitScreen = false;
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    GameManager& game = *GameManager::Instance;
    // Must be set before the level is entered, since this is the request for an advert that level
    // entry acts on.
    game.InterstitialWanted = true;
    game.EnterGame(0);
    // The loading screen's half second, then the advert with no wait screen before it.
    ASSERT_TRUE(RunUntil([] { return engine::LocalAdNetwork::Get().showingAd() != 0; }, 0.7f));
    EXPECT_FALSE(Manager().isIntLoadingScreenActive);
    EXPECT_FALSE(Manager().interstitialWaitScreen->activeSelf());
    Run(0.5f);
    Network().PressClose();
    ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 3));
    // Exactly one impression means that level entry and the advert's own callbacks did not each
    // show or count it.
    EXPECT_EQ(game.AnalyticsTotalInterstitialImpressions, 1);
}

TEST_F(Ads, SlotsShareTheFloorIndexButEachWrapsAtItsOwnFloorsAndAnEmptySlotAsksForNothing) {
    engine::Settings::Override("ads.fill_rate", "0");
    Boot();
    // Three interstitial slots: three floors, one floor, none (read on the first frame).
    Manager().platformAdData.AndroidAdData.interstitialFloorData = {
        {{"three/a", "three/b", "three/c"}}, {{"one/a"}}, {}};
    // Shortens the widening waits. For a lone slot with three floors they add up to 30 times this
    // value, here 6 seconds, so the 15 second run leaves ample room for the slots to use up their
    // retries.
    Manager().timeBetweenAdLoadRetry = 0.2f;
    ASSERT_TRUE(AdsReady());
    Run(15);
    // A set drops the repeats that retries cause and leaves the question of which units were asked
    // for at all. Comparing for equality also catches a blank unit requested on behalf of the
    // empty slot, or one slot reading another's floors.
    const std::set<std::string> asked = [&] {
        const auto units = UnitsAsked(Format::Interstitial);
        return std::set<std::string>(units.begin(), units.end());
    }();
    EXPECT_EQ(asked, (std::set<std::string>{"three/a", "three/b", "three/c", "one/a"}));
    // Both filled slots must reach the limit, so sharing the index neither starves the short slot
    // nor stops the long one early.
    EXPECT_EQ(Manager().intFloorGroupAttemptedRetries[0], Manager().maxAutomaticAdLoadRetries);
    EXPECT_EQ(Manager().intFloorGroupAttemptedRetries[1], Manager().maxAutomaticAdLoadRetries);
    // A slot with nothing to load must not be left marked as loading, since no answer would ever
    // come to clear it.
    EXPECT_FALSE(Manager().intIsLoading[2]);
    EXPECT_EQ(Manager().intFloorGroupAttemptedRetries[2], 0) << "a slot without floors never retries";
}

TEST_F(Ads, AFirstFrameUpdateThatFailsAfterTheLaunchFlowEndedOnlyStartsTheAdManager) {
    Boot();
    // The first frame's update answers late, with an error; the launch flow's own request is quick.
    engine::LocalConsentService::Get().ScriptNextCall(
        {120, engine::ConsentService::FormError{5, "late"}, true});
    // The completion callback can be swapped only while the flow is pending: earlier it may not be
    // stored yet, and later it has already run.
    ASSERT_TRUE(RunUntil([] { return PersonalisationManager::instance->isActiveAuthFlowPending; }, 0.1f));
    int completions = 0;
    // Takes the stored callback out and puts a counting wrapper in its place that still calls it,
    // so the launch goes on as usual.
    auto launch = std::exchange(PersonalisationManager::instance->OnAuthRequestsComplete, {});
    PersonalisationManager::instance->OnAuthRequestsComplete = [&completions, launch] {
        ++completions;
        if (launch) launch();
    };
    // The launch must finish within a second, well before the scripted error at 120 frames, or the
    // failure would not be late.
    ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::BikeSelect; }, 1));
    ASSERT_EQ(completions, 1);
    // A lock someone else shows meanwhile stays up through the late error.
    ClickLockManager::Instance->ShowClickLock("BUSY", false, false, false, false, true);
    // The log line proves that the error has really arrived. Without this wait the checks below
    // could pass simply because nothing had happened yet.
    ASSERT_TRUE(RunUntil([this] { return Logged("Preload consent form error: 5 - late"); }, 3));
    Run(0.2f);
    EXPECT_EQ(completions, 1) << "the launch callback runs once";
    EXPECT_TRUE(ClickLockManager::Instance->isVisible);
    EXPECT_EQ(ScreenManager::instance->activeScreen, Screen::BikeSelect);
    EXPECT_TRUE(Manager().hasAdMobInitializeBeenCalled);
}

TEST_F(Ads, WithAdvertsSwitchedOffEveryCallDoesNothingAndTheGamePlaysOn) {
    engine::Settings::Override("ads.enabled", "false");
    BootToGarage();
    Run(0.5f);
    EXPECT_TRUE(Logged("AdMob is not enabled, no adverts will be triggered!"));
    // These calls ask for loading and showing in the most insistent way, so a guard missing from
    // one of them would leave a request or a changed flag behind.
    Manager().LoadInterstitialAd(true, true);
    Manager().ShowInterstitialAd(true, 0);
    Manager().LoadRewardAd(true);
    Manager().ShowRewardAd(0);
    Manager().LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Top, true, 0);
    Manager().ShowBannerAd(0, true);
    Manager().HideBannerAd(true);
    Run(0.5f);
    EXPECT_TRUE(Network().requests().empty());
    EXPECT_FALSE(Manager().hasAdMobInitializeBeenCalled);
    // Neither the wish for a banner nor the overlay count may be recorded, although two shows and
    // a hide were called.
    EXPECT_FALSE(Manager().bannerWantedVisible[0]);
    EXPECT_EQ(Manager().bannerOverlayDepth, 0);
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    // Asks for an advert on level entry, so reaching the level within two seconds shows that the
    // game does not wait for one that can't come.
    GameManager::Instance->InterstitialWanted = true;
    GameManager::Instance->EnterGame(0);
    EXPECT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 2));
    EXPECT_EQ(Network().showingAd(), 0);
}

}  // namespace
