// Fuel on the main scene: draining, running dry once, the refuel wait and riding on.
#include <gtest/gtest.h>

#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/RefuelingButton.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "scene/MainSceneFixture.h"

namespace {

using testing_support::MainSceneFixture;
using Screen = ScreenManager::ScreenType;

// Tests here start mid-ride: SetUp boots to the garage, enters map 0 and waits for the Ingame
// screen, so a test can change the tank straight away through fuel. RunDry empties the tank by
// draining and runs one frame, after which the refuel tests look at the pause and the button's
// wait. A full tank is 5 units, which is where the halves and quarters in the expectations come
// from.
class Fuel : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        // Otherwise the level enter would end on the control chooser, and the wait for Ingame
        // below would time out.
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
        GameManager::Instance->EnterGame(0);
        ASSERT_TRUE(RunUntil([] { return Active() == Screen::Ingame; }, 2));
        fuel = FuelManager::Instance;
    }
    static Screen Active() { return ScreenManager::instance->activeScreen; }
    // Runs the tank dry the way the last few yards of a ride would.
    void RunDry() {
        // 0.01 - 0.01 leaves zero, so the tank becomes empty through DrainFuel and not through
        // SetFuel.
        fuel->SetFuel(0.01f);
        fuel->DrainFuel(0.01f);
        Frame();
    }
    static RefuelingButton& Button() { return *RefuelingButton::Instance; }

    FuelManager* fuel = nullptr;
};

TEST_F(Fuel, DrainsByTheDistanceEitherWayAndShowsItOnTheBar) {
    fuel->ResetFuel();
    fuel->DrainFuel(1);
    // The sign is dropped: 5 - 1 - 1.5 = 2.5, half a tank, so the bar's right anchor sits at 0.5.
    fuel->DrainFuel(-1.5f);
    EXPECT_FLOAT_EQ(fuel->RemainingFuel, 2.5f);
    EXPECT_FLOAT_EQ(fuel->FuelbarForeground->rightAnchor.relative, 0.5f);
    EXPECT_EQ(fuel->FuelbarForeground->rightAnchor.absolute, -5);
    EXPECT_EQ(Active(), Screen::Ingame);
}

TEST_F(Fuel, SetMinFuelRaisesOnlyToAQuarterTank) {
    fuel->SetFuel(1);
    fuel->SetMinFuel();
    EXPECT_FLOAT_EQ(fuel->RemainingFuel, 1.25f);
    fuel->SetFuel(3);
    fuel->SetMinFuel();
    EXPECT_FLOAT_EQ(fuel->RemainingFuel, 3);
}

TEST_F(Fuel, RunningDryShowsTheRefuelScreenOnceAndRefillsTheTank) {
    // Set beforehand so that the zero at the end shows that running dry lets go of the axis.
    InputManager::Instance->SetAxis("Vertical_TouchInput", 1);
    RunDry();
    // A second drain after the refill must not count as another refuel; it comes off the full
    // tank, 5 - 0.01 = 4.99.
    fuel->DrainFuel(0.01f);
    EXPECT_EQ(Active(), Screen::OutOfFuel);
    EXPECT_TRUE(GameManager::Instance->IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(GameManager::Instance->AnalyticsTotalRefuels, 1);
    EXPECT_NEAR(fuel->RemainingFuel, fuel->MaxFuel - 0.01f, 1e-4f) << "full again, then only the next drain";
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Vertical_TouchInput"), 0);
}

TEST_F(Fuel, TheContinueButtonWaitsFiveSecondsOfRealTime) {
    RunDry();
    RefuelingButton& button = Button();
    EXPECT_EQ(button.FuelingSprite->spriteName(), "Gas Station");
    // The time scale is 0 during the wait, so progress cannot come from game time. Half a second
    // out of five fills the meter to about 0.1, inside the bounds below.
    Run(0.5f);
    EXPECT_EQ(button.FuelingLabel->text().rfind("Refueling", 0), 0u);
    EXPECT_GT(button.RefuelMeter->rightAnchor.relative, 0.05f);
    EXPECT_LT(button.RefuelMeter->rightAnchor.relative, 0.2f);

    // About 4.7 s in total, just short of five, so the tap has no effect. The next 0.5 s passes
    // the limit.
    Run(4.2f);
    Tap(Screen::OutOfFuel, "Card/Refuel");
    EXPECT_EQ(Active(), Screen::OutOfFuel) << "too early";
    EXPECT_TRUE(GameManager::Instance->IsPaused);

    Run(0.5f);
    EXPECT_EQ(button.FuelingLabel->text(), "Continue >");
    EXPECT_EQ(button.FuelingSprite->spriteName(), "Motorbike");
    EXPECT_EQ(button.FuelingLabel->color(), button.LabelReadyColor);
    EXPECT_FLOAT_EQ(button.RefuelMeter->rightAnchor.relative, 1);
    InputManager::Instance->SetAxis("Horizontal", 1);
    Tap(Screen::OutOfFuel, "Card/Refuel");
    EXPECT_EQ(Active(), Screen::Ingame);
    EXPECT_FALSE(GameManager::Instance->IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Horizontal"), 0);
}

TEST_F(Fuel, TheWaitingLabelCountsDots) {
    RunDry();
    // Dots advance every 0.2 s, padded with spaces to a constant width.
    EXPECT_EQ(Button().FuelingLabel->text(), "Refueling");
    // Reaching 3 first makes the later 0 a wrap-around, where the label keeps three spaces in
    // place of the dots.
    RunUntil([] { return Button().CurWaitDots == 3; }, 2);
    EXPECT_EQ(Button().FuelingLabel->text(), "Refueling...");
    RunUntil([] { return Button().CurWaitDots == 0; }, 1);
    EXPECT_EQ(Button().FuelingLabel->text(), "Refueling   ");
}

TEST_F(Fuel, ALaterDuplicateDestroysItself) {
    // A handle turns false once its object is destroyed, so it can be tested after the frame that
    // removes the duplicate.
    engine::Handle<FuelManager> duplicate(
        engine::GameObject::Create("FuelManager")->AddComponent<FuelManager>());
    Frame();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(FuelManager::Instance, fuel);
}

// Derives from the main fixture and not from Fuel, because the television flag has to be set
// before the launch and Fuel boots in its SetUp.
class TelevisionFuel : public MainSceneFixture {};

TEST_F(TelevisionFuel, ATelevisionBuildHasNoFuelBar) {
    engine::Application::SetTVBuild(true);
    BootToGarage();
    EXPECT_TRUE(GameManager::Instance->IsAndroidTVBuild);
    EXPECT_FALSE(FuelManager::Instance->FuelContainer->activeSelf());
}

}  // namespace
