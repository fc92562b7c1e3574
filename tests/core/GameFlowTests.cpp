// The game flow on the main scene: launch, the level enter and its waits, pause and the quit screen,
// buying the second city, cleaning a level up, controls and interface modes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ads/AdMob_Manager.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Tween.h"
#include "platform/widgets/Widget.h"
#include "scene/MainSceneFixture.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"
#include "world/MapSelectionManager.h"

namespace {

using testing_support::MainSceneFixture;
using Screen = ScreenManager::ScreenType;
using ControlMethods = GameManager::ControlMethods;

// Tests start in the garage after a complete launch, with the control chooser already answered,
// and drive the flow through game. Progress and Settings give the live records in memory, while
// StoredProgress and StoredSettings decode what was last written to the preferences, so a test can
// tell a changed value from a saved one. SpawnBike stands in for the level enter where a test
// needs a bike but no loading.
class GameFlow : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        game = GameManager::Instance;
        // These tests are about the flow, not the first-launch control chooser.
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    }

    static Screen Active() { return ScreenManager::instance->activeScreen; }
    static AnalyticsStore& Progress() { return SaveDataManager::Instance->PlayerAnalytics; }
    static SettingsStore& Settings() { return SaveDataManager::Instance->PlayerSettings; }
    // The record as it is stored now, decoded.
    static AnalyticsStore StoredProgress() {
        // Reads the preference text afresh on every call, so a change that was made in memory but
        // not saved does not show up here.
        const std::string text = engine::PreferenceStore::Get().GetString("SavedData_Analytics");
        return SaveDataManager::Instance->DecryptString(text, AnalyticsStore());
    }
    static SettingsStore StoredSettings() {
        const std::string text = engine::PreferenceStore::Get().GetString("SavedData_Settings");
        return SaveDataManager::Instance->DecryptString(text, SettingsStore());
    }

    // A playable bike as the vehicle manager would build it: a container with the bike controller and
    // the camera's third-person point.
    BikeControl* SpawnBike() {
        engine::GameObject* container = engine::GameObject::Create("Bike");
        auto* bike = container->AddComponent<BikeControl>();
        engine::GameObject* cameraPoint =
            engine::GameObject::Create("Camera 3rd Person", &container->transform());
        bike->bikeData.Container = container;
        bike->bikeData.BikeControl = bike;
        bike->bikeData.Camera3rdPersonTransform = &cameraPoint->transform();
        // SetMap and SeamlessTeleport are given no bike; registering this one as the active bike
        // is what lets them move it.
        VehicleManager::Instance->activeBikeControl = bike;
        return bike;
    }

    GameManager* game = nullptr;
};

TEST_F(GameFlow, LaunchShowsTheLoadingLockThenTheGarageWithTheSavedControls) {
    // A fresh launch, seen frame by frame (the fixture's launch already passed).
    TearDown();
    // The base SetUp is called on purpose: GameFlow's own would boot all the way to the garage,
    // and the loading lock would be gone before the test could look. The game member still belongs
    // to the launch torn down above, so the checks use a freshly fetched instance.
    MainSceneFixture::SetUp();
    Boot();
    bool sawLoadingLock = false;
    // The condition doubles as an observer: it runs repeatedly while the launch proceeds and
    // remembers whether the lock was ever up, since by the time BikeSelect shows it has been taken
    // down again.
    ASSERT_TRUE(RunUntil(
        [&] {
            const ClickLockManager& lock = *ClickLockManager::Instance;
            if (lock.isVisible && lock.centerText->text() == "LOADING") sawLoadingLock = true;
            return Active() == Screen::BikeSelect;
        },
        2));
    EXPECT_TRUE(sawLoadingLock);
    EXPECT_FALSE(ClickLockManager::Instance->isVisible);
    GameManager& launched = *GameManager::Instance;
    EXPECT_EQ(launched.ActiveMapID, GameManager::GarageMapId);
    EXPECT_EQ(CameraManager::Instance->CurrentCameraMode, CameraManager::CameraMode::Garage);
    EXPECT_EQ(launched.SelectedControlMethod, ControlMethods::Joystick);
    EXPECT_TRUE(launched.turnControls[0]->activeSelf());
    EXPECT_TRUE(launched.RightHandedObjects[0]->activeSelf());
    EXPECT_FALSE(launched.LeftHandedObjects[0]->activeSelf());
    EXPECT_EQ(launched.HandedModeLabel->text(), "Switch to left handed mode");
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::sleepTimeout(), -1);
}

// ---- level enter -----------------------------------------------------------------------------------

struct LevelEnterCase {
    // Fills leaves the slot ready, NoFill leaves it neither loading nor ready, and NeverAnswers
    // keeps it loading for the whole test.
    enum class Interstitial { Fills, NoFill, NeverAnswers };
    const char* name;
    bool interstitialWanted;
    bool televisionBuild;
    Interstitial interstitial;  // how the local ad network answers the slot's loads
    bool cancelWhileLoading;    // the advert is no longer wanted once the level enter asked for it
    bool showsAdvert;
    // The tank starts at 0.5, so a top-up shows as 1.25, a quarter of the full 5, and its absence
    // as an unchanged 0.5.
    bool topsUpFuel;
    float stillLoadingAt;  // seconds after the map button
    // Counted from the same moment as stillLoadingAt and must be larger, because the difference is
    // the time allowed for Ingame to appear.
    float inGameBy;
};

// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the bytes of the struct.
void PrintTo(const LevelEnterCase& c, std::ostream* out) {
    *out << c.name;
}

// Inherits the GameFlow fixture, so every case gets its own launch and no advert state carries
// over from one case to the next.
class LevelEnter : public GameFlow, public ::testing::WithParamInterface<LevelEnterCase> {};

TEST_P(LevelEnter, WaitsAndTopsUpAsTheInterstitialAnswers) {
    const LevelEnterCase& c = GetParam();
    using Interstitial = LevelEnterCase::Interstitial;
    AdMob_Manager& ads = *AdMob_Manager::instance;
    // The slot can be reloaded under the case's own settings only after the ad manager has
    // finished starting up.
    ASSERT_TRUE(RunUntil([&ads] { return ads.isAdMobInitialized; }, 2));
    // The player closes a shown advert after half a second.
    engine::Settings::Override("ads.auto_close_seconds", "0.5");
    if (c.interstitial == Interstitial::NoFill) engine::Settings::Override("ads.fill_rate", "0");
    // 100000 frames is far longer than the few seconds a case runs, so the load stays pending
    // throughout.
    if (c.interstitial == Interstitial::NeverAnswers)
        engine::Settings::Override("ads.load_latency_frames", "100000");
    // The slot loads again under this case's answers.
    ads.DestroyInterstitialAd(0);
    Frame();
    ads.LoadInterstitialAd(false, false);
    // Entering the level before the slot has settled would test a different case. Each answer has
    // its own end state: ready, still loading, or neither of the two once the load has failed.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (c.interstitial == Interstitial::Fills) return bool(ads.intIsReady[0]);
            if (c.interstitial == Interstitial::NeverAnswers) return bool(ads.intIsLoading[0]);
            return !ads.intIsLoading[0] && !ads.intIsReady[0];
        },
        1));
    game->IsAndroidTVBuild = c.televisionBuild;
    game->InterstitialWanted = c.interstitialWanted;
    // Below the quarter tank, so that a top-up makes a visible difference.
    FuelManager::Instance->SetFuel(0.5f);

    game->EnterGame(0);
    EXPECT_EQ(Active(), Screen::Loading);
    // The advert is asked for about 0.5 s after the map button. Cancelling earlier would find
    // nothing to cancel, hence the 0.6 s and the check that the request was made. The second run
    // covers the rest of the time, for example 3.95 - 0.6 = 3.35 s.
    if (c.cancelWhileLoading) {
        Run(0.6f);
        ASSERT_TRUE(ads.intWantedVisible[0]) << "the level enter asked for the advert";
        ads.CancelInterstitialAd();
        Run(c.stillLoadingAt - 0.6f);
    } else {
        Run(c.stillLoadingAt);
    }
    EXPECT_EQ(Active(), Screen::Loading) << "entered too early";
    // Together with the check above this brackets the moment of entry: for NoInterstitial it must
    // fall between 0.95 s and 1.6 s, so 0.65 s is left to wait here.
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, c.inGameBy - c.stillLoadingAt))
        << "too late";
    EXPECT_EQ(game->AnalyticsTotalInterstitialImpressions, c.showsAdvert ? 1 : 0);
    EXPECT_FLOAT_EQ(FuelManager::Instance->RemainingFuel, c.topsUpFuel ? 1.25f : 0.5f);
    EXPECT_EQ(game->ActiveMapID, 0);
    EXPECT_FALSE(game->IsPaused);
    // The clock restarts on entering, not on pressing the map button; otherwise it would already
    // show the loading time.
    EXPECT_NEAR(game->TimeSinceLevelEnter, 0, 0.1f);
    EXPECT_EQ(CameraManager::Instance->CurrentCameraMode, CameraManager::CameraMode::Ingame);
}

using Interstitial = LevelEnterCase::Interstitial;

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelEnter,
    ::testing::Values(
        // 0.5 s, 0.5 s, then the settling frames.
        LevelEnterCase{"NoInterstitial", false, false, Interstitial::Fills, false, false, false, 0.95f, 1.6f},
        // Loaded: end of frame, 0.5 s, the top-up; the wait screen (1 s) and the advert (closed after
        // 0.5 s) hold the loading screen until the close.
        LevelEnterCase{"InterstitialReady", true, false, Interstitial::Fills, false, true, true, 1.95f, 2.7f},
        // Failed to load: as if it were ready, without an advert.
        LevelEnterCase{"InterstitialFailed", true, false, Interstitial::NoFill, false, false, true, 0.95f,
                       1.6f},
        // Never loads and the player expects it: 3 s of waiting, then on without a top-up.
        LevelEnterCase{"InterstitialSlowWanted", true, false, Interstitial::NeverAnswers, false, false, false,
                       3.45f, 4.1f},
        // Never loads and is not wanted on screen any more: 3 s, 0.5 s, the top-up.
        LevelEnterCase{"InterstitialSlowUnwanted", true, false, Interstitial::NeverAnswers, true, false, true,
                       3.95f, 4.6f},
        // A television build never waits for an interstitial and has no fuel to top up.
        LevelEnterCase{"TelevisionBuild", true, true, Interstitial::Fills, false, false, false, 0.95f, 1.6f}),
    [](const ::testing::TestParamInfo<LevelEnterCase>& info) { return std::string(info.param.name); });

TEST_F(GameFlow, LevelEnterWaitsWhileTheInterstitialWaitScreenShows) {
    // The flag is raised by hand, without a real advert, to show that it holds the level enter by
    // itself. Three seconds is well past the usual one second of loading, and once the flag drops
    // the entry follows within half a second.
    AdMob_Manager::instance->isIntLoadingScreenActive = true;
    game->EnterGame(0);
    Run(3);
    EXPECT_EQ(Active(), Screen::Loading);
    AdMob_Manager::instance->isIntLoadingScreenActive = false;
    EXPECT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 0.5f));
}

TEST_F(GameFlow, FirstLevelEnterAsksForTheControlsOverThePausedGame) {
    // Undoes what the fixture set, so this launch counts as one where the player has not chosen
    // yet.
    Progress().HasSelectedControls = false;
    game->EnterGame(1);
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::ControlSelect; }, 2));
    EXPECT_TRUE(game->IsPaused);
    // The map is already active behind the chooser, not put off until the choice is made.
    EXPECT_EQ(game->ActiveMapID, 1);
}

TEST_F(GameFlow, EnterGameWithoutAMapReentersTheActiveOneAndClearsTheCrash) {
    game->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 2));
    game->isCrashed = true;
    // A negative map means the active one, so ActiveMapID stays 0. The crash flag is cleared
    // inside the call, before any frame runs.
    game->EnterGame(-1);
    EXPECT_FALSE(game->isCrashed);
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 2));
    EXPECT_EQ(game->ActiveMapID, 0);
}

// ---- pause and the quit screen ---------------------------------------------------------------------

TEST_F(GameFlow, PausingTwiceKeepsTheTimeScaleOfTheFirstPause) {
    // A scale other than 0 and 1 tells the outcomes apart: had the second pause stored the current
    // scale, unpausing would give 0, and a plain reset would give 1.
    engine::Time::SetTimeScale(0.5f);
    game->SetPausedState(true);
    game->SetPausedState(true);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(game->IsMuted);
    game->SetPausedState(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(game->IsMuted);
}

TEST_F(GameFlow, TheQuitScreenRestoresThePauseStateFromBeforeIt) {
    // Both starting states matter: closing the quit screen must resume a running game but leave a
    // paused one paused. The loop can reuse one launch because each round ends back on BikeSelect.
    for (const bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore ? "paused before" : "running before");
        game->SetPausedState(pausedBefore);
        game->SetBackscreenState(true);
        EXPECT_TRUE(game->IsPaused);
        EXPECT_EQ(Active(), Screen::Backscreen);
        EXPECT_TRUE(ScreenManager::instance->IsScreenActive(Screen::BikeSelect)) << "opened on top";
        // The quit screen is open at this point, so the toggle closes it.
        game->ToggleBackscreen();
        EXPECT_EQ(game->IsPaused, pausedBefore);
        EXPECT_FALSE(ScreenManager::instance->IsScreenActive(Screen::Backscreen));
        EXPECT_EQ(Active(), Screen::BikeSelect);
    }
}

// ---- buying the second city ------------------------------------------------------------------------

TEST_F(GameFlow, PurchaseMap2NeedsFiveHundredThousandCredits) {
    struct Case {
        int credits;
        bool buys;
        int creditsAfter;
    };
    // Exactly the price is enough and leaves 0; one credit less buys nothing and is reported as 1
    // missing; a larger balance loses just the price, 1234567 - 500000 = 734567.
    for (const Case c : {Case{500000, true, 0}, Case{499999, false, 499999}, Case{1234567, true, 734567}}) {
        SCOPED_TRACE(c.credits);
        Progress().PlayerCash = c.credits;
        // The cases share one launch, so ownership, the map selection and the popup are put back
        // before each purchase. The first case leaves the city owned and the second leaves a popup
        // open, and either would disturb the case after it.
        Progress().isMap2Owned = false;
        MapSelectionManager::instance->UpdateMapSelection();
        MessagePopupManager::Instance->CleanupStoredFunctions();
        game->PurchaseMap2();
        EXPECT_EQ(Progress().PlayerCash, c.creditsAfter);
        EXPECT_EQ(Progress().isMap2Owned, c.buys);
        EXPECT_EQ(MessagePopupManager::Instance->IsOpen(), !c.buys);
        if (c.buys) {
            // Read back with no frame in between, so the purchase itself must have written both
            // the ownership and the reduced balance.
            const AnalyticsStore stored = StoredProgress();
            EXPECT_TRUE(stored.isMap2Owned) << "saved at once";
            EXPECT_EQ(stored.PlayerCash, c.creditsAfter);
        } else {
            EXPECT_EQ(MessagePopupManager::Instance->BodyLabel->text(),
                      "NEED AN EXTRA 1 CREDITS TO UNLOCK RUVIRUR CITY!");
        }
    }
}

TEST_F(GameFlow, PurchaseMap2DoesNothingOnceTheCityIsOpen) {
    // This flag alone is enough to stop the purchase. The balance covers the price, so an
    // unchanged amount cannot be down to missing credits, and the closed popup shows that the call
    // was ignored rather than refused.
    MapSelectionManager::instance->isMap1Unlocked = true;
    Progress().PlayerCash = 600000;
    game->PurchaseMap2();
    EXPECT_EQ(Progress().PlayerCash, 600000);
    EXPECT_FALSE(MessagePopupManager::Instance->IsOpen());
}

// ---- cleaning a level up ---------------------------------------------------------------------------

TEST_F(GameFlow, CleanupLevelDestroysTheBikeAndForgetsEverythingThatPointedAtIt) {
    game->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 2));
    BikeControl* bike = VehicleManager::Instance->activeBikeControl.get();
    ASSERT_TRUE(bike) << "the level enter builds the playable bike";
    // Taken while the bike still exists. After the cleanup and a frame the raw bike pointer must
    // not be followed any more, whereas the handle can still be asked whether the object is alive.
    engine::Handle<engine::GameObject> container(&bike->gameObject());
    TrafficLaneManagerRuntime& traffic = *TrafficLaneManagerRuntime::Instance;
    ASSERT_EQ(traffic.trafficMonitoredTransforms.size(), 1u) << "the traffic keeps its distance to the bike";
    EXPECT_EQ(traffic.trafficMonitoredTransforms[0].get(), &bike->transform());
    // A second monitored transform shows that the cleanup removes the bike's entry and does not
    // simply empty the list.
    engine::GameObject* bystander = engine::GameObject::Create("Bystander");
    traffic.AddMonitoredTransform(&bystander->transform());
    // Points the camera at a child of the bike, a reference that would outlive its target if the
    // cleanup did not drop it.
    CameraManager::Instance->SetFollowTarget(bike->bikeData.Camera3rdPersonTransform.get());
    // The held axes and the pause give the cleanup something to undo; without them the zeros and
    // the running state checked below would prove nothing.
    InputManager::Instance->SetAxis("Vertical_TouchInput", 1);
    InputManager::Instance->SetAxis("Acceleration", 0.5f);
    game->SetPausedState(true);

    game->CleanupLevel();
    // These checks come before the next frame on purpose: the references are dropped during the
    // call, while the bike's object itself lives on until the frame ends.
    EXPECT_FALSE(VehicleManager::Instance->activeBikeControl);
    EXPECT_EQ(VehicleManager::Instance->GetActiveVehicle(), nullptr);
    ASSERT_EQ(traffic.trafficMonitoredTransforms.size(), 1u);
    EXPECT_EQ(traffic.trafficMonitoredTransforms[0].get(), &bystander->transform());
    EXPECT_FALSE(CameraManager::Instance->ActiveFollowTarget);
    EXPECT_FALSE(game->IsPaused);
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Vertical_TouchInput"), 0);
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Acceleration"), 0);
    Frame();
    EXPECT_FALSE(container) << "destroyed at the end of the frame";
}

TEST_F(GameFlow, SetMapPlacesTheBikeAtTheSpawnPointAndTeleportMovesIt) {
    // No level enter here: SetMap is called directly, so the spawned bike is the one it has to
    // place.
    BikeControl* bike = SpawnBike();
    game->SetMap(1);
    EXPECT_TRUE(game->MapObjects[1]->activeSelf());
    EXPECT_FALSE(game->MapObjects[GameManager::GarageMapId]->activeSelf());
    const engine::Vector3 spawn = game->SpawnPositions[1]->position();
    EXPECT_EQ(bike->transform().position(), spawn);
    // The argument is an offset, not a destination: the bike ends up 2000 units along negative x
    // from the spawn point.
    game->SeamlessTeleport({-2000, 0, 0});
    EXPECT_EQ(bike->transform().position(), spawn + engine::Vector3(-2000, 0, 0));

    // An index without a map leaves the current one active and writes a log line, so the caller
    // gets no error back.
    game->SetMap(7);
    EXPECT_EQ(game->ActiveMapID, 1) << "a map the scene does not have is refused";
    EXPECT_TRUE(Logged("map 7 has no root or spawn point"));
}

TEST_F(GameFlow, LosingFocusLetsGoOfTheTouchControls) {
    InputManager::Instance->SetAxis("Horizontal_TouchInput", -1);
    InputManager::Instance->SetAxis("Lean_TouchInput", 1);
    // No frame runs before the checks, so the axes are released while the focus message is handled
    // and not by a later update.
    engine::Runtime::Current().SendApplicationFocus(false);
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Horizontal_TouchInput"), 0);
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Lean_TouchInput"), 0);
}

// ---- controls and interface modes ------------------------------------------------------------------

TEST_F(GameFlow, TiltHidesTheTurnControlsUnlessAControllerIsActive) {
    game->SetControlMethod(ControlMethods::Tilt);
    EXPECT_FALSE(game->turnControls[0]->activeSelf());
    EXPECT_FALSE(game->turnControls[1]->activeSelf());
    EXPECT_EQ(StoredSettings().ControlMethod, ControlMethods::Tilt);

    // The first half left the turn controls hidden. Joystick brings them back before the
    // controller becomes active, so the next check can show that Tilt does not hide them.
    game->SetControlMethod(ControlMethods::Joystick);
    InputManager::Instance->IsControllerActive = true;
    game->SetControlMethod(ControlMethods::Tilt);
    EXPECT_TRUE(game->turnControls[0]->activeSelf()) << "left as they are";
    EXPECT_EQ(game->SelectedControlMethod, ControlMethods::Tilt);
    // The choice is stored even when the controls on screen are left alone.
    EXPECT_EQ(StoredSettings().ControlMethod, ControlMethods::Tilt);
}

TEST_F(GameFlow, HandedModeSwapsTheLayoutsAndIsSavedOnlyForTheUser) {
    game->ToggleHandedMode();
    EXPECT_FALSE(game->IsRightHandedMode);
    EXPECT_TRUE(game->LeftHandedObjects[0]->activeSelf());
    EXPECT_FALSE(game->RightHandedObjects[0]->activeSelf());
    EXPECT_EQ(game->HandedModeLabel->text(), "Switch to right handed mode");
    EXPECT_FALSE(StoredSettings().IsRightHanded);

    // The second argument marks whether the user made the change. The layout turns right-handed at
    // once, but the record keeps the left-handed choice stored by the toggle above.
    game->SetHandedMode(true, false);
    EXPECT_TRUE(game->RightHandedObjects[0]->activeSelf());
    EXPECT_FALSE(StoredSettings().IsRightHanded) << "not a user action: not saved";
}

TEST_F(GameFlow, ControllerModeHidesTheTouchInterfaceAndTouchModeBringsItBack) {
    auto& toggles = game->ControllerInputToggleObjects;
    // Guards the loops below, which would pass without checking anything if the list were empty.
    ASSERT_GE(toggles.size(), 3u);
    game->SetControllerUIMode();
    for (auto& object : toggles) EXPECT_FALSE(object->activeSelf());
    // A repeated call must leave the objects hidden and not flip them back, despite the word
    // toggle in the list's name.
    game->SetControllerUIMode();
    for (auto& object : toggles) EXPECT_FALSE(object->activeSelf());

    // Changes just the record, while the method in use is still the one from launch;
    // SetTouchUIMode has to pick the new one up from there.
    Settings().ControlMethod = ControlMethods::Tilt;
    game->SetTouchUIMode();
    for (auto& object : toggles) EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(game->SelectedControlMethod, ControlMethods::Tilt) << "the saved method is applied again";
    // Tilt hides the turn controls even though every object in the list is showing again.
    EXPECT_FALSE(game->turnControls[0]->activeSelf());
}

TEST_F(GameFlow, BikeSelectFlashPlaysAndStopsBlack) {
    engine::Tween& flash = *game->BikeSelectFlash;
    game->SetIngameBikeSelectFlashState(true);
    EXPECT_TRUE(flash.enabled());
    // Gives the flash time to move the colour before it is stopped. Disabling the tween alone
    // would leave the widget at whatever colour it had reached, so stopping also has to set opaque
    // black.
    Run(0.2f);
    game->SetIngameBikeSelectFlashState(false);
    EXPECT_FALSE(flash.enabled());
    EXPECT_EQ(flash.GetComponent<engine::Widget>()->color(), engine::Color(0, 0, 0, 1));
}

TEST_F(GameFlow, ForcedInterfaceReloadHoldsAClickLockUntilItIsDone) {
    game->ForceUIReload(false);
    // The flag and the lock are up as soon as the call returns, before a frame runs, which leaves
    // no gap in which a click could reach the interface.
    EXPECT_TRUE(game->isReloadingUI);
    EXPECT_TRUE(ClickLockManager::Instance->isVisible);
    EXPECT_EQ(ClickLockManager::Instance->centerText->text(),
              "ADJUSTING UI!\n\n[FFFF00][sup]HOLD ON![/sup][-]");
    ASSERT_TRUE(RunUntil([&] { return !game->isReloadingUI; }, 1));
    EXPECT_FALSE(ClickLockManager::Instance->isVisible);
}

}  // namespace
