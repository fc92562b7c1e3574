// Adverts and consent on the main scene, against the local ad network and consent service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdMob_Manager.h"
#include "ads/AdsFixture.h"
#include "ads/PersonalisationManager.h"
#include "ads/RewardAdManager.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalConsentService.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Overlay.h"
#include "services/FirebaseManager.h"
#include "ui/ClickLockManager.h"

namespace {

using testing_support::Ads;
using Screen = ScreenManager::ScreenType;
using engine::LocalAdNetwork;
using engine::LocalConsentService;

// Sixteen loads are the first one plus fifteen retries, which is five rounds over three floors.
TEST_F(Ads, AnInterstitialThatNeverFillsRetriesDownItsFloorsOnTheWidingScheduleAndStopsAfterSixteenLoads) {
    engine::Settings::Override("ads.fill_rate", "0");
    Boot();
    Manager().timeBetweenAdLoadRetry = 1;  // the schedule's shape, at a tenth of its length
    ASSERT_TRUE(AdsReady());
    std::vector<double> askedAt;
    size_t seen = 0;
    // The loop runs for 60 seconds although the waits add up to only 30, so a seventeenth load
    // would have time to appear and fail the count.
    for (float t = 0; t < 60; t += 0.05f) {
        Frame(0.05f);
        const auto units = UnitsAsked(engine::AdNetwork::Format::Interstitial);
        // The index lives outside the loop, so each request is stamped once, with the time of the
        // frame in which it was first seen. The stamps are therefore no finer than the 0.05 second
        // step.
        for (; seen < units.size(); ++seen) askedAt.push_back(engine::Time::unscaledTimeAsDouble());
    }
    const auto units = UnitsAsked(engine::AdNetwork::Format::Interstitial);
    ASSERT_EQ(units.size(), 16u);
    const std::string floors[] = {"local/interstitial/high", "local/interstitial/mid",
                                  "local/interstitial/low"};
    // Floors are taken in turn and start again at the top: load 2 asks for low, load 3 for high
    // again, and the last one, load 15, for high.
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], floors[i % 3]) << "load " << i;
    // Waits before each retry: 0, 0, 0, then 1, 1, 1, 2, 2, 2 ... 4 (plus the network's answer time).
    for (size_t retry = 1; retry < askedAt.size(); ++retry) {
        // The integer division makes the steps: retries 1 to 3 give 0, retry 4 gives 3 / 3 = 1,
        // and retry 15 gives 14 / 3 = 4.
        const double expectedWait = static_cast<double>((retry - 1) / 3);
        EXPECT_NEAR(askedAt[retry] - askedAt[retry - 1], expectedWait, 0.25) << "before load " << retry;
    }
    // The counter holds rounds over the whole floor group, not single loads, so it ends at 5 and
    // not at 15.
    EXPECT_EQ(Manager().intFloorGroupAttemptedRetries[0], 5);
    EXPECT_FALSE(Manager().intIsLoading[0]);
}

TEST_F(Ads, EveryRequestCarriesTheGrantAsNpaAndTheAdapterConsent) {
    // A stored refusal makes the test meaningful: a request sent before the flow replaced it would
    // carry npa "1" and fail below.
    engine::PreferenceStore::Get().SetInt("personalisation_granted", 0);
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Run(0.2f);
    // Without this the loop over the requests would pass on an empty list.
    ASSERT_FALSE(Network().requests().empty());
    // Outside the consent regions the flow grants personalised ads.
    EXPECT_TRUE(Manager().IsPersonalisationGranted());
    for (const auto& request : Network().requests()) {
        EXPECT_EQ(request.request.extras.at("npa"), "0");
        ASSERT_TRUE(request.request.adapterConsent);
        EXPECT_TRUE(request.request.adapterConsent->dataUseConsent);
        EXPECT_EQ(request.request.adapterConsent->gdprConsentString, "1");
        EXPECT_EQ(request.request.adapterConsent->userId, FirebaseManager::instance->persistantUserId);
    }
}

TEST_F(Ads, CancelBeforeTheLoadAnswersKeepsTheAdvertReadyWithoutShowingIt) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    // The fill is held back for ten frames so that the load is still unanswered when the cancel
    // comes. It is scripted before the slot is freed, so the next load of this unit picks it up.
    Network().ScriptLoad("local/interstitial/high", {LocalAdNetwork::LoadScript::Outcome::Fill, 10, {}});
    Manager().DestroyInterstitialAd(0);
    Run(0.1f);
    Manager().LoadInterstitialAd(true, false);
    // Confirms that the load is still in flight; on a finished load the cancel would exercise a
    // different path.
    ASSERT_TRUE(Manager().intIsLoading[0]);
    Manager().CancelInterstitialAd();
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->intIsReady[0]; }, 1));
    // A show could follow a few frames after the slot becomes ready, so the test runs on before it
    // concludes that nothing opened.
    Run(0.5f);
    EXPECT_EQ(Network().showingAd(), 0);
    EXPECT_EQ(GameManager::Instance->AnalyticsTotalInterstitialImpressions, 0);
}

// Follows one level entry through its stages in order: wait screen, advert, close, reload, level.
// Each wait must succeed before the next is tried, so a failure names the stage that broke.
TEST_F(Ads, LevelEnterShowsTheInterstitialBehindTheWaitScreenOnceAndReloadsOnClose) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->intIsReady[0]; }, 1));
    // Taken before level entry, so that the reload after the close is the growth being measured.
    const size_t loadsBefore = UnitsAsked(engine::AdNetwork::Format::Interstitial).size();
    GameManager::Instance->InterstitialWanted = true;
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    GameManager::Instance->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->isIntLoadingScreenActive; }, 5));
    EXPECT_TRUE(Manager().interstitialWaitScreen->activeSelf());
    EXPECT_EQ(Network().showingAd(), 0) << "the wait screen comes first";
    ASSERT_TRUE(RunUntil([] { return LocalAdNetwork::Get().showingAd() != 0; }, 2));
    // While the advert is open, touches must not reach the game beneath it.
    EXPECT_TRUE(engine::Overlay::Get().takesAllInput());
    Run(0.5f);
    EXPECT_EQ(GameManager::Instance->AnalyticsTotalInterstitialImpressions, 1)
        << "shown once, by the wait screen only";
    Network().PressClose();
    ASSERT_TRUE(RunUntil([] { return !AdMob_Manager::instance->isIntLoadingScreenActive; }, 1));
    EXPECT_FALSE(Manager().interstitialWaitScreen->activeSelf());
    EXPECT_GT(UnitsAsked(engine::AdNetwork::Format::Interstitial).size(), loadsBefore) << "reloaded on close";
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 5));
}

TEST_F(Ads, TheWaitScreenGivesUpAfterThreeSecondsWhenTheAdvertNeverOpens) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->intIsReady[0]; }, 1));
    // Consent no longer allows ads and the service stops answering: the flow holds the advert back.
    engine::Settings::Override("consent.region", "eea");
    engine::Settings::Override("consent.silent", "true");
    // The reset comes after both settings, so the consent check that follows already meets the
    // region that requires consent and the silent service.
    PersonalisationManager::instance->ResetConsent();
    Manager().ShowInterstitialAd(true, 0);
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->isIntLoadingScreenActive; }, 1));
    // One second of wait screen, then three seconds for the advert to open.
    Run(3.8f);
    // The give-up point is 1 + 3 = 4 seconds after the wait screen starts: at 3.8 it must still be
    // up, and by 4.3 it must be gone.
    EXPECT_TRUE(Manager().isIntLoadingScreenActive);
    ASSERT_TRUE(RunUntil([] { return !AdMob_Manager::instance->isIntLoadingScreenActive; }, 0.5f));
    // Clearing the wish is what keeps the advert from opening when the consent flow ends later.
    EXPECT_FALSE(Manager().intWantedVisible[0]);
    EXPECT_FALSE(Manager().IsPersonalisationGranted()) << "the reset forgets the grant";
    // The consent flow outlasts the wait screen, so the test runs on until that has timed out too.
    // The last check, that no flow is pending, confirms it got that far.
    Run(2.5f);
    EXPECT_EQ(Network().showingAd(), 0) << "the consent time-out does not show a cancelled advert";
    EXPECT_FALSE(PersonalisationManager::instance->isActiveAuthFlowPending);
}

// ---- banners

TEST_F(Ads, TheSameSizeElsewhereMovesTheBannerAndAnotherSizeReloadsItAfterTenFrames) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Manager().LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Top, true, 0);
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->bannerIsVisible[0]; }, 1));
    const size_t loads = UnitsAsked(engine::AdNetwork::Format::Banner).size();
    // Keeping the current view lets the test tell a move from a reload: a moved banner is still
    // the same object, a reloaded one is not.
    const auto view = Manager().adMobBanner[0];
    Manager().LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Bottom, true, 0);
    Run(0.3f);
    EXPECT_EQ(Manager().adMobBanner[0], view) << "moved, not reloaded";
    EXPECT_EQ(UnitsAsked(engine::AdNetwork::Format::Banner).size(), loads);
    EXPECT_EQ(Manager().bannerInMemoryPosition[0], AdMob_Manager::AdPosition::Bottom);

    Manager().LoadBannerAd(AdMob_Manager::AdSize::Banner, AdMob_Manager::AdPosition::Bottom, true, 0);
    // Nine frames stop one short of the delay, so a request made by now would be too early.
    for (int frame = 0; frame < 9; ++frame) Frame();
    EXPECT_EQ(UnitsAsked(engine::AdNetwork::Format::Banner).size(), loads) << "the reload waits ten frames";
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->bannerIsVisible[0]; }, 1));
    EXPECT_NE(Manager().adMobBanner[0], view);
    EXPECT_EQ(Manager().bannerInMemorySize[0], AdMob_Manager::AdSize::Banner);
}

TEST_F(Ads, NestedOverlaysGiveTheBannerBackOnlyWhenTheLastIsGone) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Manager().LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Top, true, 0);
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->bannerIsVisible[0]; }, 1));
    // Hides are counted. Two raise the depth to 2, the first plain show lowers it to 1 and the
    // banner stays hidden, and the second reaches 0 and brings it back.
    Manager().HideBannerAd(true);
    Manager().HideBannerAd(true);
    EXPECT_FALSE(Manager().bannerIsVisible[0]);
    Manager().ShowBannerAd(0, false);
    EXPECT_FALSE(Manager().bannerIsVisible[0]) << "one overlay still covers it";
    Manager().ShowBannerAd(0, false);
    EXPECT_TRUE(Manager().bannerIsVisible[0]);
    EXPECT_EQ(Manager().bannerOverlayDepth, 0);

    // Builds the depth up to 2 again, so a plain show would not be enough and the forced one has
    // to override the count.
    Manager().HideBannerAd(true);
    Manager().HideBannerAd(true);
    Manager().ShowBannerAd(0, true);
    EXPECT_TRUE(Manager().bannerIsVisible[0]) << "a forced show gives it back at once";
    // The three are the first display, the return after the last overlay, and the forced show. The
    // plain show at depth 1 revealed nothing and adds nothing.
    EXPECT_EQ(GameManager::Instance->AnalyticsTotalBannerImpressions, 3) << "counted on every Shown event";
}

// Uses a slot index that does not exist with each of the three banner calls.
TEST_F(Ads, AMissingBannerSlotDoesNothingAndLogs) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    Manager().LoadBannerAd(AdMob_Manager::AdSize::Banner, AdMob_Manager::AdPosition::Top, true, 7);
    Manager().ShowBannerAd(7, true);
    Manager().HideBannerAd(7, true);
    EXPECT_EQ(Manager().activeBannerRefId, 0);
    // The invalid hide must not raise the shared depth, or a valid banner would later need one
    // more show than it had hides.
    EXPECT_EQ(Manager().bannerOverlayDepth, 0);
    EXPECT_TRUE(Logged("7 is an invalid banner ad ref id"));
}

// ---- consent

struct ConsentCase {
    const char* name;
    const char* region;
    // No value means that the case expects no form, and the test then skips the explanation screen
    // and the button press altogether.
    std::optional<LocalConsentService::FormButton> press;  // on the consent form
    int storedGrant;  // "personalisation_granted" before launch (-1: none)
    // A silent service never answers, so the flow has to end by its own time-out; a failing one
    // answers with an error code.
    bool silent, failing;
    bool expectGranted;
};

class Consent : public Ads, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(Consent, TheFlowCompletesOnceAndGrantsOnlyWhatThePlayerGave) {
    const ConsentCase& c = GetParam();
    engine::Settings::Override("consent.region", c.region);
    if (c.silent) engine::Settings::Override("consent.silent", "true");
    if (c.failing) engine::Settings::Override("consent.error_code", "7");
    // Written before the boot so that launch reads it. A value of -1 leaves the key absent, which
    // is a different case from a stored refusal of 0.
    if (c.storedGrant >= 0) engine::PreferenceStore::Get().SetInt("personalisation_granted", c.storedGrant);
    // A short delay keeps the flow pending long enough for the callback to be replaced before the
    // answer arrives.
    engine::Settings::Override("consent.latency_frames", "5");
    int completions = 0;
    Boot();
    ASSERT_TRUE(RunUntil([] { return PersonalisationManager::instance->isActiveAuthFlowPending; }, 0.1f));
    // The launch flow is running; count its completion through the stored callback.
    auto launch = std::exchange(PersonalisationManager::instance->OnAuthRequestsComplete, {});
    PersonalisationManager::instance->OnAuthRequestsComplete = [&completions, launch] {
        ++completions;
        if (launch) launch();
    };
    if (c.press) {
        ASSERT_TRUE(RunUntil([] { return Active() == Screen::AdPersonalisation; }, 1))
            << "explanation screen first";
        EXPECT_EQ(completions, 0);
        PersonalisationManager::instance->OnContinueButtonClicked();
        ASSERT_TRUE(RunUntil([] { return LocalConsentService::Get().showingForm() != 0; }, 1));
        EXPECT_EQ(completions, 0) << "nothing completes before the player answers";
        ASSERT_TRUE(LocalConsentService::Get().PressFormButton(*c.press));
    }
    // The limit is long enough for the silent cases, where completion comes only with the
    // time-out.
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 6.5f));
    // Runs on for another second so that a second completion, for instance from the first frame's
    // own update, would be counted.
    Run(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Manager().IsPersonalisationGranted(), c.expectGranted);
    EXPECT_TRUE(Manager().hasAdMobInitializeBeenCalled);
    // Whichever way the flow ends, it must release its click lock, or the player could not use the
    // next screen.
    EXPECT_EQ(ClickLockManager::Instance->activeClickLockCount(), 0);
    EXPECT_EQ(Active(), Screen::BikeSelect);
}

// The stored values are chosen against the expected result. Where consent is not required a stored
// 0 becomes a grant, while refusing or closing the form overrides a stored 1. A time-out or an
// error decides nothing, so a stored 1 survives it, and with nothing stored the answer is no
// grant.
INSTANTIATE_TEST_SUITE_P(
    Cases, Consent,
    ::testing::Values(
        ConsentCase{"NotRequired", "other", std::nullopt, 0, false, false, true},
        ConsentCase{"Agreed", "eea", LocalConsentService::FormButton::Consent, -1, false, false, true},
        ConsentCase{"Refused", "eea", LocalConsentService::FormButton::DoNotConsent, 1, false, false, false},
        ConsentCase{"Dismissed", "eea", LocalConsentService::FormButton::Close, 1, false, false, false},
        ConsentCase{"TimeoutKeepsStored", "eea", std::nullopt, 1, true, false, true},
        ConsentCase{"TimeoutDefault", "eea", std::nullopt, -1, true, false, false},
        ConsentCase{"ErrorsKeepStored", "eea", std::nullopt, 1, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ads, ALateConsentAnswerAfterTheTimeOutIsIgnored) {
    engine::Settings::Override("consent.region", "eea");
    // Both the first frame's update and the launch flow's answer come after 400 frames.
    engine::Settings::Override("consent.latency_frames", "400");
    Boot();
    // At 60 frames a second the answer needs about 6.7 seconds, longer than this limit, so the
    // screen can be reached only through the time-out.
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::BikeSelect; }, 6.5f));
    EXPECT_TRUE(PersonalisationManager::instance->didAuthRequestTimeout);
    // Two more seconds carry the test past frame 400, so the late answer has arrived before the
    // checks.
    Run(2);
    EXPECT_EQ(Active(), Screen::BikeSelect) << "the late answer shows no explanation screen";
    EXPECT_FALSE(PersonalisationManager::instance->isActiveAuthFlowPending);
}

}  // namespace

// ---- rewarded adverts

struct RewardCase {
    // The script decides when, or whether, the network reports the reward in relation to the
    // close.
    const char* name;
    LocalAdNetwork::RewardScript script;
    bool pays;
};

class RewardedAdvert : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedAdvert, PaysAndSavesOnlyForARewardWithinTheGraceTime) {
    BootToGarage();
    ASSERT_TRUE(AdsReady());
    // The button reads "FREE" once a reward advert is ready, so this waits for the slot through
    // the state the player sees.
    ASSERT_TRUE(RunUntil([] { return RewardAdManager::RewardButtonStatus() == "FREE"; }, 1));
    Network().SetRewardScript(GetParam().script);
    // The cash is compared with this starting balance, so the test does not depend on what a new
    // save holds.
    const int before = SaveDataManager::Instance->PlayerAnalytics.PlayerCash;
    int failedToShow = 0;
    // The event is static and the listener refers to a local counter, so it is removed before the
    // checks.
    const int token = AdMob_Manager::OnRewardAdFailedToShow.Add([&failedToShow] { ++failedToShow; });
    RewardAdManager::Instance()->ShowRewardAd(RewardAdManager::kCoinsReward);
    ASSERT_TRUE(RunUntil([] { return LocalAdNetwork::Get().showingAd() != 0; }, 1));
    Network().PressClose();
    // Four seconds outlast the grace time, so a late reward has been turned away by now, yet they
    // end before the slot's reload at five.
    Run(4);
    AdMob_Manager::OnRewardAdFailedToShow.Remove(token);
    const int expected = before + (GetParam().pays ? RewardAdManager::kCoinsRewardAmount : 0);
    EXPECT_EQ(SaveDataManager::Instance->PlayerAnalytics.PlayerCash, expected);
    // Only the empty script counts as a failure to show. Closing early pays nothing either, but
    // the advert did open, so no failure is raised.
    EXPECT_EQ(failedToShow, GetParam().script == LocalAdNetwork::RewardScript::Empty ? 1 : 0);
    // The active reward is cleared on every outcome, paid or not, so that nothing is left over to
    // be credited to a later advert.
    EXPECT_TRUE(RewardAdManager::Instance()->activeRewardAd.empty());
    EXPECT_EQ(ClickLockManager::Instance->activeClickLockCount(), 0);
    // Saved at once: a fresh load of the stored records sees the credits.
    SaveDataManager::Instance->LoadData();
    // Loading replaces the values in memory, so a credit that had not been written to storage
    // would vanish here.
    EXPECT_EQ(SaveDataManager::Instance->PlayerAnalytics.PlayerCash, expected);
    // The slot reloads five seconds after the close.
    ASSERT_TRUE(RunUntil([] { return RewardAdManager::RewardButtonStatus() == "FREE"; }, 2));
}

// The two scripts that pay after the close differ only in delay and lie on either side of the
// grace time, which fixes the limit from both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedAdvert,
    ::testing::Values(RewardCase{"BeforeClose", LocalAdNetwork::RewardScript::BeforeClose, true},
                      RewardCase{"SoonAfterClose", LocalAdNetwork::RewardScript::SoonAfterClose, true},
                      RewardCase{"LateAfterClose", LocalAdNetwork::RewardScript::LateAfterClose, false},
                      RewardCase{"Empty", LocalAdNetwork::RewardScript::Empty, false},
                      RewardCase{"EarlyClose", LocalAdNetwork::RewardScript::EarlyClose, false}),
    [](const auto& info) { return std::string(info.param.name); });
