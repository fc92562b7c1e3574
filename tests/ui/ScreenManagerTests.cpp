// The screen stack: switching with and without closing the others, hiding a screen that is or is not
// on top, the back key per screen, the top bar, the banner rule, the IsIngame cache and the cut-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"
#include "support/EventLog.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"

using ScreenType = ScreenManager::ScreenType;
using engine::GameObject;

namespace {

// The types that get a record in the fixture. Unknown is left out on purpose of the list, which
// lets a test ask for a type that has no record. A type used through Screen() or Showing() has to
// be listed here.
constexpr ScreenType kAllTypes[] = {ScreenType::Loading,
                                    ScreenType::Ingame,
                                    ScreenType::Pause,
                                    ScreenType::Backscreen,
                                    ScreenType::OutOfFuel,
                                    ScreenType::RiderSelect,
                                    ScreenType::BikeSelect,
                                    ScreenType::BikeCustomise,
                                    ScreenType::LevelSelect,
                                    ScreenType::ControlSelect,
                                    ScreenType::AdPersonalisation,
                                    ScreenType::Rating};

// Registers one record per type, each with its own hidden object and with show and hide callbacks
// that write to a shared log. Tests switch screens through the manager, then compare the stack in
// activeScreens, the value of activeScreen and the exact callback order. Tests that look at a
// single step clear the log first, so the set-up switches do not count.
class ScreenStackTest : public ::testing::Test {
protected:
    ScreenStackTest() {
        engine::Runtime::AwakeBatch batch;
        manager = GameObject::Create("screens")->AddComponent<ScreenManager>();
        topBar = GameObject::Create("top bar");
        backButton = GameObject::Create("back button", &topBar->transform());
        manager->menuTopBar = topBar;
        manager->menuTopBarBackButton = backButton;
        for (ScreenType type : kAllTypes) {
            ScreenData screen;
            screen.type = type;
            screen.screenObj = GameObject::Create("screen " + Name(type));
            screen.screenObj->SetActive(false);
            // The type is captured by value because the callback runs long after this loop
            // variable is gone.
            screen.linkedEvents = {[this, type] { log.Add("show " + Name(type)); }};
            screen.linkedHideEvents = {[this, type] { log.Add("hide " + Name(type)); }};
            // The local record is moved away here, so later changes to a screen's rules go through
            // Screen(), which finds the stored one.
            manager->screens.push_back(std::move(screen));
        }
    }
    // Instance is static and would carry over into the next test as a pointer to an object of this
    // runtime. The body runs before the runtime member is destroyed, so the pointer is cleared
    // first.
    ~ScreenStackTest() override { GameManager::Instance = nullptr; }

    // Log lines carry the enum's number: in the expectations below 0 is Loading, 2 Pause, 3
    // Backscreen, 6 BikeSelect and 13 Rating.
    static std::string Name(ScreenType type) { return std::to_string(static_cast<int>(type)); }
    // The lookup result is dereferenced unchecked, so the type must have a record.
    ScreenData& Screen(ScreenType type) { return *manager->GetScreenByType(type); }
    bool Showing(ScreenType type) { return Screen(type).screenObj->activeSelf(); }

    // The game flow's state, without running the game flow (its object never wakes).
    GameManager* MakeGame() {
        GameObject* object = GameObject::Create("game");
        // The object is switched off before the component is added; in the other order the
        // component could wake on being added. Instance is then set by hand.
        object->SetActive(false);
        GameManager::Instance = object->AddComponent<GameManager>();
        return GameManager::Instance;
    }

    engine::Runtime runtime;
    testing_support::EventLog log;
    ScreenManager* manager = nullptr;
    GameObject* topBar = nullptr;
    GameObject* backButton = nullptr;
};

using Lines = std::vector<std::string>;

// The stack may hold one type twice although both entries share one record and one object. Hiding
// takes [2, 2] to [2]: the object is hidden for the removed entry and then shown for the entry
// that is now on top, so it ends up visible.
TEST_F(ScreenStackTest, SameTypeOpenedTwiceStacksAndOneHideRemovesOnlyTheLast) {
    manager->SetScreen(ScreenType::Pause, true, true);
    manager->SetScreen(ScreenType::Pause, false, true);
    EXPECT_EQ(manager->activeScreens, (std::vector<ScreenType>{ScreenType::Pause, ScreenType::Pause}));
    log.Clear();
    manager->HideScreen(ScreenType::Pause);
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Pause});
    EXPECT_EQ(manager->activeScreen, ScreenType::Pause);
    EXPECT_EQ(log.lines, (Lines{"hide 2", "show 2"})) << "the type is shown again as the top";
    EXPECT_TRUE(Showing(ScreenType::Pause));
}

TEST_F(ScreenStackTest, HidingAScreenThatIsNotOpenChangesNothing) {
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    // Set by hand to a value that disagrees with the stack. If HideScreen refreshed the active
    // screen even when it found nothing to remove, this would turn back into BikeSelect.
    manager->activeScreen = ScreenType::LevelSelect;
    log.Clear();
    manager->HideScreen(ScreenType::Pause);
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::BikeSelect});
    EXPECT_EQ(manager->activeScreen, ScreenType::LevelSelect);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScreenStackTest, HidingBelowTheTopShowsTheTopAgain) {
    manager->SetScreen(ScreenType::Pause, true, true);
    manager->SetScreen(ScreenType::Backscreen, false, true);
    log.Clear();
    manager->HideScreen(ScreenType::Pause);
    // The stack goes from [2, 3] to [3]. Backscreen was on top all along, yet its show callbacks
    // run again, so show callbacks have to tolerate being repeated for a screen that is already
    // visible.
    EXPECT_EQ(log.lines, (Lines{"hide 2", "show 3"}));
    EXPECT_EQ(manager->activeScreen, ScreenType::Backscreen);

    // The last one closed: nothing to show, the active screen keeps its value.
    log.Clear();
    manager->HideScreen(ScreenType::Backscreen);
    EXPECT_TRUE(manager->activeScreens.empty());
    EXPECT_EQ(manager->activeScreen, ScreenType::Backscreen);
    EXPECT_EQ(log.lines, Lines{"hide 3"});
}

// Three entries are needed to tell the new top from the oldest: with two, closing one leaves a
// single entry that is both. Here [6, 3, 13] becomes [6, 3], and 3 is shown, not 6.
TEST_F(ScreenStackTest, WithThreeOpenClosingOneActivatesTheNewTopNotTheOldest) {
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    manager->SetScreen(ScreenType::Backscreen, false, true);
    manager->SetScreen(ScreenType::Rating, false, true);
    log.Clear();
    manager->HideScreen(ScreenType::Rating);
    EXPECT_EQ(log.lines, (Lines{"hide 13", "show 3"}));
    EXPECT_EQ(manager->activeScreen, ScreenType::Backscreen);

    // Reopening Rating restores [6, 3, 13], so closing the middle entry leaves [6, 13].
    manager->SetScreen(ScreenType::Rating, false, true);
    log.Clear();
    manager->HideScreen(ScreenType::Backscreen);
    EXPECT_EQ(log.lines, (Lines{"hide 3", "show 13"})) << "closing the middle one shows the top again";
    EXPECT_EQ(manager->activeScreen, ScreenType::Rating);
    EXPECT_EQ(manager->activeScreens, (std::vector<ScreenType>{ScreenType::BikeSelect, ScreenType::Rating}));
}

TEST_F(ScreenStackTest, ClosingOthersHidesEveryOpenScreenOldestFirst) {
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    manager->SetScreen(ScreenType::Backscreen, false, true);
    manager->SetScreen(ScreenType::Rating, false, true);
    log.Clear();
    manager->SetScreen(ScreenType::Loading, true, true);
    // The stack was [6, 3, 13], and the hide callbacks follow that order. They all run before the
    // new screen's show callbacks, so a hide callback cannot undo what the new screen has just set
    // up.
    EXPECT_EQ(log.lines, (Lines{"hide 6", "hide 3", "hide 13", "show 0"}));
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Loading});
    for (ScreenType type : {ScreenType::BikeSelect, ScreenType::Backscreen, ScreenType::Rating}) {
        EXPECT_FALSE(Showing(type));
    }
    EXPECT_TRUE(manager->IsScreenActive(ScreenType::Loading));
    EXPECT_TRUE(manager->IsScreenTopmostActive(ScreenType::Loading));
    EXPECT_FALSE(manager->IsScreenActive(ScreenType::Rating));
}

TEST_F(ScreenStackTest, AScreenWithoutRecordIsNotSwitchedTo) {
    manager->SetScreen(ScreenType::Pause, true, true);
    // The second argument asks for the other screens to be closed, yet Pause stays open. The
    // missing record has to stop the switch before the stack is touched, or the player would be
    // left with no screen.
    manager->SetScreen(ScreenType::Unknown, true, true);
    EXPECT_EQ(manager->activeScreen, ScreenType::Pause);
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Pause});
}

TEST_F(ScreenStackTest, AdStateIsTheTopmostScreensRule) {
    // With no screen open there is no rule to follow, and the answer is Unchanged.
    EXPECT_EQ(manager->GetActiveScreenAdState(), ScreenManager::SmartAdPositions::Unchanged);
    Screen(ScreenType::BikeSelect).adMobSmartBannerType = ScreenManager::SmartAdPositions::Bottom;
    Screen(ScreenType::Backscreen).adMobSmartBannerType = ScreenManager::SmartAdPositions::Top;
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    // Both screens are open and carry different rules; the lower one's Bottom must not leak
    // through.
    manager->SetScreen(ScreenType::Backscreen, false, true);
    EXPECT_EQ(manager->GetActiveScreenAdState(), ScreenManager::SmartAdPositions::Top);
}

TEST_F(ScreenStackTest, IsIngameKeepsItsAnswerUntilTheNextSwitch) {
    manager->SetScreen(ScreenType::Ingame, true, true);
    EXPECT_TRUE(manager->IsIngame());
    // Bypasses SetScreen, so nothing tells the cache that its answer is out of date. Code that
    // writes activeScreen directly cannot rely on IsIngame afterwards.
    manager->activeScreen = ScreenType::Pause;
    EXPECT_TRUE(manager->IsIngame()) << "written directly: the cache holds";
    manager->SetScreen(ScreenType::Pause, true, true);
    EXPECT_FALSE(manager->IsIngame());
    manager->SetScreen(ScreenType::Ingame, false, true);
    // Ingame was stacked over Pause, so closing it puts Pause back on top and the answer is false.
    manager->HideScreen(ScreenType::Ingame);
    EXPECT_FALSE(manager->IsIngame());
}

// The screen being left is remembered if its own record has backButtonLeadsToScreen set. Leaving
// BikeSelect stores it; leaving LevelSelect, whose flag is not set, keeps the earlier value
// instead of clearing it.
TEST_F(ScreenStackTest, LastScreenIsTheOneWhoseBackButtonLeadsToIt) {
    Screen(ScreenType::BikeSelect).backButtonLeadsToScreen = true;
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    manager->SetScreen(ScreenType::LevelSelect, true, true);
    EXPECT_EQ(manager->lastScreen, ScreenType::BikeSelect);
    manager->SetScreen(ScreenType::Loading, true, true);
    EXPECT_EQ(manager->lastScreen, ScreenType::BikeSelect) << "level select does not lead back";
}

TEST_F(ScreenStackTest, TopBarRulesAndTheBackButtonOnlyWhileTheBarShows) {
    using Mode = ScreenManager::MenuTopBarMode;
    Screen(ScreenType::BikeSelect).menuTopBarType = Mode::ForceShow;
    Screen(ScreenType::BikeCustomise).menuTopBarType = Mode::ForceShow;
    Screen(ScreenType::BikeCustomise).forceHideBackButton = true;
    Screen(ScreenType::Ingame).menuTopBarType = Mode::ForceHide;
    Screen(ScreenType::Pause).menuTopBarType = Mode::Unchanged;

    manager->SetScreen(ScreenType::BikeSelect, true, true);
    EXPECT_TRUE(topBar->activeSelf());
    EXPECT_TRUE(backButton->activeSelf());
    manager->SetScreen(ScreenType::BikeCustomise, true, true);
    EXPECT_TRUE(topBar->activeSelf());
    EXPECT_FALSE(backButton->activeSelf());
    manager->SetScreen(ScreenType::Ingame, true, true);
    EXPECT_FALSE(topBar->activeSelf());
    manager->SetScreen(ScreenType::Pause, true, true);
    EXPECT_FALSE(topBar->activeSelf()) << "Unchanged leaves the bar hidden";
    // The button was last switched off on BikeCustomise. Ingame and Pause do not set
    // forceHideBackButton, so an update on either of them would have switched it on again, as it
    // was on BikeSelect.
    EXPECT_FALSE(backButton->activeSelf()) << "the hidden bar's back button is not touched";
}

TEST_F(ScreenStackTest, BackKeyIsIgnoredWhereTheScreenHasNoBackStep) {
    // The loop reads IsPaused through GameManager::Instance, so a game has to exist first.
    MakeGame();
    for (ScreenType type :
         {ScreenType::Loading, ScreenType::OutOfFuel, ScreenType::AdPersonalisation, ScreenType::Rating}) {
        // Each switch closes the previous type, so the stack holds exactly one entry when the back
        // key is pressed.
        manager->SetScreen(type, true, true);
        log.Clear();
        manager->Back();
        EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{type}) << Name(type);
        EXPECT_TRUE(log.lines.empty()) << Name(type);
        EXPECT_FALSE(GameManager::Instance->IsPaused);
    }
}

// Walks one stack through a whole session, so each step starts from the state the last one left.
// Pausing replaces Ingame and stops time, while the quit screen is stacked on top, which is why
// closing it reveals the pause screen without resuming the game.
TEST_F(ScreenStackTest, BackKeyPausesResumesAndOpensAndClosesTheQuitScreen) {
    GameManager* game = MakeGame();
    manager->SetScreen(ScreenType::Ingame, true, true);
    manager->Back();
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Pause});
    EXPECT_TRUE(game->IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // The quit screen over the pause screen, and back: still paused on the pause screen.
    game->SetBackscreenState(true);
    EXPECT_EQ(manager->activeScreens, (std::vector<ScreenType>{ScreenType::Pause, ScreenType::Backscreen}));
    manager->Back();
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Pause});
    EXPECT_TRUE(game->IsPaused);

    manager->Back();
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Ingame});
    EXPECT_FALSE(game->IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    manager->SetScreen(ScreenType::ControlSelect, true, true);
    manager->Back();
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::Pause});

    // The garage's back key opens the quit screen on top.
    manager->SetScreen(ScreenType::BikeSelect, true, true);
    // Clears the pause flag before the garage steps, so the final check that the game is not
    // paused does not depend on the pause screen visited just before.
    game->SetPausedState(false);
    manager->Back();
    EXPECT_EQ(manager->activeScreen, ScreenType::Backscreen);
    EXPECT_TRUE(manager->IsScreenActive(ScreenType::BikeSelect));
    manager->Back();
    EXPECT_EQ(manager->activeScreens, std::vector<ScreenType>{ScreenType::BikeSelect});
    EXPECT_FALSE(game->IsPaused);
}

TEST_F(ScreenStackTest, UiReloadShowsObjectsWithoutShowCallbacks) {
    MakeGame()->isReloadingUI = true;
    manager->SetScreen(ScreenType::Pause, true, true);
    EXPECT_TRUE(Showing(ScreenType::Pause));
    manager->SetScreen(ScreenType::Ingame, true, true);
    // The log was not cleared, so this is everything the test wrote: neither switch added a show
    // line, and closing Pause added its hide line.
    EXPECT_EQ(log.lines, Lines{"hide 2"}) << "hide callbacks still run";
}

// The three inputs are ranked. Without permission the banner is hidden whatever the rule, even
// Unchanged. With permission, an open quit screen turns Top and Bottom into Leave, but None still
// hides.
TEST(ScreenBannerRule, PerScreenRule) {
    using Rule = ScreenManager::SmartAdPositions;
    using Action = ScreenData::BannerAction;
    struct Case {
        Rule rule;
        bool allowed, backscreenOpen;
        Action action;
    };
    for (const Case& c :
         {Case{Rule::Top, true, false, Action::ShowTop}, Case{Rule::Bottom, true, false, Action::ShowBottom},
          Case{Rule::Top, true, true, Action::Leave}, Case{Rule::Bottom, true, true, Action::Leave},
          Case{Rule::None, true, true, Action::Hide}, Case{Rule::Unchanged, true, false, Action::Leave},
          Case{Rule::Top, false, false, Action::Hide}, Case{Rule::Unchanged, false, false, Action::Hide}}) {
        // The message prints the rule's number and the two flags, since the line number alone
        // would not tell which row of the table failed.
        EXPECT_EQ(ScreenData::DecideBanner(c.rule, c.allowed, c.backscreenOpen), c.action)
            << static_cast<int>(c.rule) << c.allowed << c.backscreenOpen;
    }
}

// The margin is an inset divided by the screen width. An inset of 80 of 1280 gives 0.0625, and
// 1280 - 1180 = 100 on the other side gives 0.078125. An inset of 500 would give about 0.39 and is
// cut to 0.3. A width of zero has to give 0 instead of a division by zero.
TEST(ScreenNotchMargin, LargerInsetAsShareOfTheWidthUpToThirtyPercent) {
    EXPECT_FLOAT_EQ(ScreenManager::NotchMargin(0, 1280, 1280), 0);
    EXPECT_FLOAT_EQ(ScreenManager::NotchMargin(80, 1200, 1280), 80.0f / 1280);
    EXPECT_FLOAT_EQ(ScreenManager::NotchMargin(0, 1180, 1280), 100.0f / 1280);
    EXPECT_FLOAT_EQ(ScreenManager::NotchMargin(500, 280, 1280), 0.3f);
    EXPECT_FLOAT_EQ(ScreenManager::NotchMargin(0, 0, 0), 0);
}

TEST(ScreenNotchMargin, NarrowsThePanelOnTheFirstFrame) {
    // The screen's state is static, so it is reset before this test and again at the end, to keep
    // the cut-out away from other tests.
    engine::Screen::ResetForTests();
    engine::Screen::SetSafeArea({100, 0, 1180, 720});  // a cut-out of 100 pixels on the left
    {
        engine::Runtime runtime;
        engine::Panel* panel = nullptr;
        {
            // The inner block ends the batch before the first frame is run, and the panel is
            // assigned to the manager while the batch is still open.
            engine::Runtime::AwakeBatch batch;
            GameObject* root = GameObject::Create("UI Root");
            root->AddComponent<engine::WidgetRoot>();
            panel = GameObject::Create("notch panel", &root->transform())->AddComponent<engine::Panel>();
            GameObject::Create("screens")->AddComponent<ScreenManager>()->notchAdjustmentPanel = panel;
        }
        runtime.Frame(1.0f / 60);
        const float margin = 100.0f / 1280;
        EXPECT_FLOAT_EQ(panel->leftAnchor.relative, margin);
        // The cut-out is on the left, but both sides move in by the same share, which keeps the
        // panel centred: 0.078125 on the left and 0.921875 on the right. The height is not
        // touched.
        EXPECT_FLOAT_EQ(panel->rightAnchor.relative, 1 - margin);
        EXPECT_FLOAT_EQ(panel->bottomAnchor.relative, 0);
        EXPECT_FLOAT_EQ(panel->topAnchor.relative, 1);
        EXPECT_TRUE(panel->isAnchored());
    }
    engine::Screen::ResetForTests();
}

}  // namespace
