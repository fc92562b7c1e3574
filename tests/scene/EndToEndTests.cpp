// The player's path through the whole game, headless, by tapping the buttons where they are drawn and
// pressing the back key: launch -> garage -> workshop -> level select -> the interstitial, closed ->
// map 0 -> pause -> garage,
// the rider select and back, and quitting from the quit screen.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Time.h"
#include "platform/input/KeyCode.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/widgets/Label.h"
#include "scene/MainSceneFixture.h"
#include "ui/MessagePopupManager.h"

namespace {

using testing_support::MainSceneFixture;
using Screen = ScreenManager::ScreenType;

class EndToEnd : public MainSceneFixture {
protected:
    // Several screens can be open at once; this is the one on top, which the back key and the taps
    // are meant for.
    static Screen Active() { return ScreenManager::instance->activeScreen; }
    static bool IsActive(Screen type) { return Active() == type; }
};

TEST_F(EndToEnd, LaunchGarageWorkshopLevelSelectMapPauseGarage) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;
    EXPECT_EQ(game.ActiveMapID, GameManager::GarageMapId);
    EXPECT_TRUE(game.MapObjects[GameManager::GarageMapId]->activeSelf());

    Tap(Screen::BikeSelect, "Continue");
    ASSERT_EQ(Active(), Screen::BikeCustomise);
    Tap(Screen::BikeCustomise, "Continue");
    ASSERT_EQ(Active(), Screen::LevelSelect);

    Tap(Screen::LevelSelect, "TOWNSCAPE");
    // The tap does not enter the map directly: the loading screen goes up first and the advert is
    // asked for.
    EXPECT_EQ(Active(), Screen::Loading);
    EXPECT_TRUE(game.InterstitialWanted);
    // The interstitial comes up behind its wait screen, and the player closes it.
    engine::LocalAdNetwork& ads = engine::LocalAdNetwork::Get();
    // showingAd is 0 while nothing is shown. The 5 is seconds of stepped frames, not of real time.
    ASSERT_TRUE(RunUntil([&ads] { return ads.showingAd() != 0; }, 5));
    EXPECT_EQ(Active(), Screen::Loading);
    // The advert belongs to the overlay and not to a screen, so it is tapped through its overlay
    // item.
    TapOverlay(ads.OverlayItemOf(ads.showingAd()));
    EXPECT_EQ(ads.showingAd(), 0);
    EXPECT_EQ(game.AnalyticsTotalInterstitialImpressions, 1);
    // First launch: the control chooser comes up over the paused game, and ends on the pause screen.
    ASSERT_TRUE(RunUntil([] { return IsActive(Screen::ControlSelect); }, 5));
    EXPECT_EQ(game.ActiveMapID, 0);
    EXPECT_TRUE(game.MapObjects[0]->activeSelf());
    // One map object is on at a time: entering map 0 switches the garage off.
    EXPECT_FALSE(game.MapObjects[GameManager::GarageMapId]->activeSelf());
    EXPECT_TRUE(game.IsPaused);
    // The chooser has two steps, the method and then the hand; only after the second is the choice
    // recorded and the pause screen shown.
    Tap(Screen::ControlSelect, "Card/Control Method Step/Buttons");
    Tap(Screen::ControlSelect, "Card/Handed Mode Step/Right Handed");
    ASSERT_EQ(Active(), Screen::Pause);
    EXPECT_TRUE(SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls);
    Tap(Screen::Pause, "Card/Resume");
    ASSERT_EQ(Active(), Screen::Ingame);
    EXPECT_FALSE(game.IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // Half a second of unpaused play, so the pause below starts from a running game.
    Run(0.5f);
    Tap(Screen::Ingame, "Pause Button/Pause");
    ASSERT_EQ(Active(), Screen::Pause);
    EXPECT_TRUE(game.IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // Leaves straight from the pause, where the time scale is 0. It has to be put back to 1, or
    // the garage would stand still.
    Tap(Screen::Pause, "Card/Garage");
    EXPECT_EQ(Active(), Screen::BikeSelect);
    EXPECT_EQ(game.ActiveMapID, GameManager::GarageMapId);
    EXPECT_FALSE(game.IsPaused) << "the level must not stay paused in the garage";
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(EndToEnd, BackKeyStepsThroughScreensOncePerPress) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;

    // Held down over several frames it is one press: the quit screen opens and stays open.
    keys->PressKey(engine::KeyCode::Escape);
    // 0.2 seconds at 60 frames a second is twelve frames with the key down. If each frame counted
    // as a press, the quit screen would open and close in turn.
    Run(0.2f);
    EXPECT_EQ(Active(), Screen::Backscreen);
    EXPECT_TRUE(game.IsBackscreenOpen);
    // The release needs a frame of its own so that the next press counts as new.
    keys->ReleaseKey(engine::KeyCode::Escape);
    Frame();
    PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(game.IsBackscreenOpen);
    EXPECT_EQ(Active(), Screen::BikeSelect);

    game.GoWorkshop();
    // One step back from the workshop is the garage, not the quit screen.
    PressKey(engine::KeyCode::Escape);
    EXPECT_EQ(Active(), Screen::BikeSelect);
}

TEST_F(EndToEnd, QuitScreenOverPauseKeepsTheGamePaused) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;
    // With the choice already recorded the control chooser stays away, and the map goes straight
    // to Ingame instead of ending on the pause screen.
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    game.EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return IsActive(Screen::Ingame); }, 5));

    PressKey(engine::KeyCode::Escape);
    ASSERT_EQ(Active(), Screen::Pause);
    EXPECT_TRUE(game.IsPaused);
    Tap(Screen::Pause, "Card/Quit");
    // IsScreenActive holds for the pause screen beneath, while activeScreen names the quit screen
    // above it.
    EXPECT_TRUE(ScreenManager::instance->IsScreenActive(Screen::Pause)) << "the quit screen opens on top";
    EXPECT_EQ(Active(), Screen::Backscreen);
    // Closes the quit screen only. The pause under it still holds the game, so the time scale
    // stays 0.
    Tap(Screen::Backscreen, "Card/Resume");
    EXPECT_EQ(Active(), Screen::Pause);
    EXPECT_TRUE(game.IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // On the pause screen the back key resumes play.
    PressKey(engine::KeyCode::Escape);
    EXPECT_EQ(Active(), Screen::Ingame);
    EXPECT_FALSE(game.IsPaused);
}

TEST_F(EndToEnd, MenusWorkWithAControllerAlone) {
    BootToGarage();
    const int pad = keys->PlugController("Xbox Wireless Controller");
    // Six frames for the input manager to notice the pad.
    Run(0.1f);
    ASSERT_TRUE(InputManager::Instance->IsControllerAvailable);
    // One frame down and one frame up, so two calls in a row count as two presses and move the
    // highlight two steps.
    auto press = [&](int button) {
        keys->SetControllerButton(pad, button, true);
        Frame();
        keys->SetControllerButton(pad, button, false);
        Frame();
    };
    constexpr int confirm = 0;    // "joystick button 0", the bottom face button
    constexpr int padRight = 14;  // the pad's right direction

    // The garage highlights its continue button first.
    press(confirm);
    ASSERT_EQ(Active(), Screen::BikeCustomise);
    press(confirm);
    ASSERT_EQ(Active(), Screen::LevelSelect);
    // Map 0, the second city, its unlock button, the coming-soon slot: two steps reach the unlock.
    press(padRight);
    press(padRight);
    // Confirming on the unlock button only opens the question; nothing is bought yet.
    press(confirm);
    EXPECT_TRUE(MessagePopupManager::Instance->IsOpen());
    EXPECT_EQ(MessagePopupManager::Instance->TitleLabel->text(), "PURCHASE WITH CR?");
    // The popup's own list: "BACK" (no) after "UNLOCK NOW" (yes).
    press(padRight);
    // The step right moved from yes to no, so this confirm declines and the map stays unowned.
    press(confirm);
    EXPECT_FALSE(MessagePopupManager::Instance->IsOpen());
    EXPECT_FALSE(SaveDataManager::Instance->PlayerAnalytics.isMap2Owned);
}

TEST_F(EndToEnd, AnOpenPopupTakesTheTouchesAndTheBackKeyDismissesItAlone) {
    BootToGarage();
    Tap(Screen::BikeSelect, "Continue");
    Tap(Screen::BikeCustomise, "Continue");
    ASSERT_EQ(Active(), Screen::LevelSelect);
    // The second city is not owned, so its card opens the purchase popup instead of the map.
    Tap(Screen::LevelSelect, "RUVIRUR CITY");
    MessagePopupManager& popup = *MessagePopupManager::Instance;
    ASSERT_TRUE(popup.IsOpen());

    // The same tap starts the map in the launch test, so only the popup can be what stops it here.
    Tap(Screen::LevelSelect, "TOWNSCAPE");
    EXPECT_EQ(Active(), Screen::LevelSelect) << "the city card beneath the popup takes no touch";

    // The popup takes the key before the screen does. Were both to react, level select would step
    // back as well.
    PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(popup.IsOpen());
    // Both stored answers must be empty, since dismissing is neither yes nor no.
    EXPECT_FALSE(popup.StoredYesFunction || popup.StoredNoFunction) << "neither answer stays armed";
    EXPECT_EQ(Active(), Screen::LevelSelect) << "the screen beneath did not step back";
    EXPECT_FALSE(SaveDataManager::Instance->PlayerAnalytics.isMap2Owned);
}

}  // namespace

// The back key depends on the screen on top: from rider select it returns to the garage, and from
// the garage it opens the quit screen.
TEST_F(EndToEnd, ChangeRiderAndBackThenQuitFromTheQuitScreen) {
    BootToGarage();
    Tap(Screen::BikeSelect, "Change Rider");
    ASSERT_EQ(Active(), Screen::RiderSelect);
    PressKey(engine::KeyCode::Escape);
    ASSERT_EQ(Active(), Screen::BikeSelect);

    PressKey(engine::KeyCode::Escape);
    ASSERT_EQ(Active(), Screen::Backscreen);
    Tap(Screen::Backscreen, "Card/Quit");
    MessagePopupManager& popup = *MessagePopupManager::Instance;
    // Quit does not end the game at once but asks first, and leaving is the popup's "no" answer.
    ASSERT_TRUE(popup.NoContainer && popup.NoContainer->activeInHierarchy());
    EXPECT_EQ(popup.NoLabel->text(), "JUST QUIT");
    engine::Transform* justQuit = popup.NoContainer->transform().Find("No Button");
    ASSERT_NE(justQuit, nullptr);
    // Unlike the overload that takes a screen and a path, this one runs no frame, so the next line
    // steps one.
    Tap(&justQuit->gameObject());
    Frame();
    EXPECT_TRUE(engine::Application::isQuitting());
}
