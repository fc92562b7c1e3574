// The small interface components and the developer menu, on their own objects: replaying a tween
// while shown, keeping a widget clear of another, and the developer menu's taps, entries and lock-out.
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TextEntryKeyboard.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/Widget.h"
#include "ui/AdjustAtMinDistance.h"
#include "ui/DebugActivator.h"
#include "ui/ExtendedButton.h"
#include "ui/MessagePopupManager.h"
#include "ui/TweenOnEnable.h"

namespace ui_test {
namespace {

using engine::GameObject;
// The length of one simulated frame in seconds; the timing checks below leave room for being off
// by a frame.
constexpr float kStep = 0.1f;

// Gives the component tests a runtime and a closed popup that has just its title wired, since the
// title is what the tests read to tell which popup opened. Time passes only when a test runs
// frames, so delays are exact to within one step.
class SmallBehaviours : public ::testing::Test {
protected:
    SmallBehaviours() {
        engine::Runtime::AwakeBatch batch;
        popup = GameObject::Create("popup manager")->AddComponent<MessagePopupManager>();
        popup->Container = GameObject::Create("popup");
        popup->Container->SetActive(false);
        popup->TitleLabel =
            GameObject::Create("title", &popup->Container->transform())->AddComponent<engine::Label>();
    }
    // Overrides in Settings are global and would otherwise change the commands seen by later
    // tests.
    ~SmallBehaviours() override { engine::Settings::ResetForTests(); }

    void Run(float seconds) {
        // Runs whole frames, rounding up: 1.05 s takes 11 steps. The small tolerance absorbs the
        // error of adding 0.1 repeatedly, so 1.0 s takes 10 steps and not 11.
        for (float t = 0; t < seconds - 1e-4f; t += kStep) runtime.Frame(kStep);
    }
    // A closed popup reads as an empty title, so text left from an earlier message cannot pass for
    // a new one.
    std::string PopupTitle() const { return popup->IsOpen() ? popup->TitleLabel->text() : ""; }

    engine::Runtime runtime;
    MessagePopupManager* popup = nullptr;
};

TEST_F(SmallBehaviours, ATweenReplaysOnEveryShowAndEveryDelayCountingFromEachReplay) {
    GameObject* object = GameObject::Create("flash");
    auto* tween = object->AddComponent<engine::TweenAlpha>();
    tween->duration = 0.5f;
    auto* replay = object->AddComponent<TweenOnEnable>();
    replay->AutoReplay = true;
    replay->AutoReplayDelay = 2;
    runtime.Frame(kStep);
    Run(1.0f);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 1) << "played through";
    // The frames add up to 0.1 + 1.0 + 1.1 = 2.2 s, just past the 2 s delay. The replay is then at
    // most about 0.2 s old, less than the tween's 0.5 s, so it is still running.
    Run(1.05f);
    EXPECT_LT(tween->tweenFactor(), 1) << "replayed at 2 s";
    EXPECT_LT(replay->TimeSincePlay, 0.25f);
    // Adds 1.5 s to that, about 1.7 s since the replay: long enough to finish the tween and too
    // short for another one.
    Run(1.5f);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 1) << "no replay before 2 s from the last one";

    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(replay->TimeSincePlay, 0);
    EXPECT_EQ(tween->tweenFactor(), 0) << "shown again: from the start";
}

TEST_F(SmallBehaviours, WithNothingToPlayShowingOnlyResetsTheTimer) {
    GameObject* object = GameObject::Create("plain");
    auto* replay = object->AddComponent<TweenOnEnable>();
    Run(0.5f);
    // Set by hand to a value other than zero, so the zero below can only come from the object
    // being shown again. The object has no tween, which must not get in the way.
    replay->TimeSincePlay = 3;
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(replay->TimeSincePlay, 0);
}

TEST_F(SmallBehaviours, AWidgetIsPushedClearOfItsTargetUnlessItGrew) {
    GameObject* canvas = GameObject::Create("canvas");
    auto* target = GameObject::Create("counter", &canvas->transform())->AddComponent<engine::Widget>();
    target->SetDimensions(100, 40);
    GameObject* selfObject = GameObject::Create("title", &canvas->transform());
    selfObject->transform().SetLocalPosition({60, 0, 0});  // its left side overlaps the counter
    auto* self = selfObject->AddComponent<engine::Widget>();
    self->SetDimensions(100, 40);
    auto* adjust = selfObject->AddComponent<AdjustAtMinDistance>();
    adjust->TargetWidget = target;
    adjust->MarginDistance = 10;
    adjust->SelfSideToAdjust = AdjustAtMinDistance::Sides::Left;
    adjust->SelectedRunOn = AdjustAtMinDistance::RunOn::Update;
    runtime.Frame(kStep);
    EXPECT_EQ(self->leftAnchor.target.get(), &target->transform());
    // A relative value of 1 anchors to the far side of the counter, its right edge, and the
    // absolute value adds the margin of 10. The left side therefore starts 10 units clear of the
    // counter.
    EXPECT_EQ(self->leftAnchor.relative, 1);
    EXPECT_EQ(self->leftAnchor.absolute, 10);

    // The width grows from 100 to 300. Adjust then puts back the anchor recorded at the start
    // instead of pushing, so the widget is no longer tied to the counter.
    self->SetDimensions(300, 40);
    adjust->Adjust();
    EXPECT_EQ(self->leftAnchor.target.get(), nullptr) << "grown: the anchor it had at creation";
    EXPECT_EQ(self->leftAnchor.relative, adjust->InitialAnchorRelative);
    EXPECT_EQ(self->leftAnchor.absolute, adjust->InitialAnchorAbsolute);
}

TEST_F(SmallBehaviours, AnExtendedButtonRunsTheToolkitFirstThenItsPointerCallbacks) {
    auto* button = GameObject::Create("stick")->AddComponent<ExtendedButton>();
    std::vector<std::string> calls;
    button->onPress = [&](bool down) { calls.push_back(down ? "press" : "release"); };
    button->OnDownEvent = [&](const ExtendedButton::PointerData&) { calls.push_back("down event"); };
    button->onDown = [&] { calls.push_back("down"); };
    button->OnEndDragEvent = [&](const ExtendedButton::PointerData&) { calls.push_back("end drag"); };
    button->OnPress(true);
    // No drag start callback is assigned. Calling an empty std::function throws, so the button has
    // to check each one first, as it does for the up callbacks on release.
    button->OnDragStart();  // its callback starts empty
    button->OnDragEnd();
    button->OnPress(false);  // so do the up callbacks
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "down event", "down", "end drag", "release"}));
}

// Adds the developer menu to the popup fixture and runs one frame before the test body starts.
// Tests open the keyboard by tapping, submit a text and run a frame, in which the menu reads the
// entry.
class DeveloperMenu : public SmallBehaviours {
protected:
    DeveloperMenu() {
        menu = GameObject::Create("title")->AddComponent<DebugActivator>();
        runtime.Frame(kStep);
    }
    void Tap(int times) {
        for (int i = 0; i < times; ++i) menu->OnClick();
    }
    // Opens the keyboard, enters `text` and lets the menu read it.
    void Enter(const std::string& text) {
        Tap(menu->TapsToPrompt);
        // A failed ASSERT returns from this helper alone; the calling test carries on after it.
        ASSERT_TRUE(menu->Keyboard);
        menu->Keyboard->SetText(text);
        menu->Keyboard->Submit();
        runtime.Frame(kStep);
    }

    DebugActivator* menu = nullptr;
};

TEST_F(DeveloperMenu, TheTwentiethTapOpensAMaskedKeyboardAndRestartsTheCount) {
    Tap(19);
    EXPECT_FALSE(menu->Keyboard);
    Tap(1);
    ASSERT_TRUE(menu->Keyboard);
    // The count restarts as the keyboard opens, so the next prompt again takes the full number of
    // taps.
    EXPECT_EQ(menu->TotalTaps, 0);
    EXPECT_EQ(menu->Keyboard->placeholder(), "Enter developer mode password..");
    EXPECT_TRUE(menu->Keyboard->options().secure);
    EXPECT_FALSE(menu->Keyboard->options().autocorrection);

    menu->Keyboard->Cancel();
    runtime.Frame(kStep);
    EXPECT_EQ(menu->PasswordAttempts, 0) << "cancelling counts nothing";
    EXPECT_FALSE(menu->Keyboard);
}

TEST_F(DeveloperMenu, FourWrongEntriesLockItUntilTheAppRestarts) {
    // Each entry taps afresh, so the menu must let go of the old keyboard after reading it.
    for (int i = 0; i < 3; ++i) Enter("guess");
    EXPECT_EQ(menu->PasswordAttempts, 3);
    Tap(20);
    EXPECT_TRUE(menu->Keyboard) << "three wrong entries still allow another try";
    menu->Keyboard->SetText("guess");
    menu->Keyboard->Submit();
    runtime.Frame(kStep);
    // This was the fourth wrong entry. The taps are still counted, but they now lead to the popup
    // and no keyboard is created.
    Tap(20);
    EXPECT_FALSE(menu->Keyboard);
    EXPECT_EQ(PopupTitle(), "Too many incorrect passwords!");
}

TEST_F(DeveloperMenu, TheCommandsAreSettingsAndAnUnsetAccessCodeOpensNothing) {
    Enter("");
    EXPECT_EQ(menu->PasswordAttempts, 1) << "an empty entry never matches the unset access code";
    Enter("ratetest");
    EXPECT_EQ(PopupTitle(), "Debug rate prompt");
    // Closes the popup, so the title checked at the end cannot be the one from this message.
    popup->OnNoClick();
    runtime.Frame(kStep);

    // The menu already exists at this point, so the override works only if settings are looked up
    // when an entry is read, not when the menu is created.
    engine::Settings::Override("developer.inspector_code", "open-sesame-42");
    engine::Settings::Override("developer.rate_test_command", "prompts");
    Enter("ratetest");
    // The count was 1 after the first entry, and the accepted command left it alone; the same word
    // now counts as wrong and makes it 2. A correct code neither adds to the count nor resets it.
    EXPECT_EQ(menu->PasswordAttempts, 2) << "the old word no longer works";
    Enter("open-sesame-42");
    EXPECT_EQ(PopupTitle(), "As Inspector Opened?");
    EXPECT_EQ(menu->PasswordAttempts, 2);
}

}  // namespace
}  // namespace ui_test
