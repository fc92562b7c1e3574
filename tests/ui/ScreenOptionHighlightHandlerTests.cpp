// Controller navigation over a screen's buttons: wrapping, confirm only without navigation, which
// list is in front, clearing without a controller, and advert tiles without an image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InputTestRig.h"
#include "platform/input/ControllerSlots.h"
#include "platform/widgets/PointerListener.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "support/EventLog.h"
#include "ui/ButtonHandler.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"
#include "ui/ScreenOptionHighlightHandler.h"

using engine::ControllerSlots;
using engine::GameObject;
using ScreenType = ScreenManager::ScreenType;

namespace {

// Has to differ from SpriteHighlightColor, or Highlighted() would report every button as lit.
constexpr engine::Color kDefault{0.2f, 0.3f, 0.4f, 1};

// Compares exactly, without a tolerance, so it suits colours that are assigned as they are but not
// blended ones.
bool SameColor(engine::Color a, engine::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Adds a screen manager, a closed popup and a three-button list for BikeSelect to the input rig.
// Pad buttons are pressed through the rig's source and take effect when a frame runs. The outcome
// is read from SelectedID, the sprite colours and the log of pressed button names.
class HighlightTest : public input_test::InputRig {
protected:
    HighlightTest() {
        engine::Runtime::AwakeBatch batch;
        screens = GameObject::Create("screens")->AddComponent<ScreenManager>();
        for (ScreenType type : {ScreenType::BikeSelect, ScreenType::LevelSelect}) {
            // These records have a type but no object. The lists depend on which screen is active,
            // so nothing needs to be visible.
            ScreenData screen;
            screen.type = type;
            screens->screens.push_back(screen);
        }
        popup = GameObject::Create("popup manager")->AddComponent<MessagePopupManager>();
        popup->Container = GameObject::Create("popup");
        popup->Container->SetActive(false);
        list = MakeList(ScreenType::BikeSelect, {"previous", "next", "continue"});
    }

    // Each button gets a sprite in the default colour and a click listener that logs its name, so
    // a log line tells which button a confirm reached. The name is copied into the listener
    // because the vector passed in may be a temporary.
    ScreenOptionHighlightHandler* MakeList(ScreenType type, const std::vector<std::string>& names) {
        auto* handler = GameObject::Create("highlight")->AddComponent<ScreenOptionHighlightHandler>();
        handler->ScreenType = type;
        for (const std::string& name : names) {
            GameObject* button = GameObject::Create(name);
            ScreenButtons entry;
            entry.ButtonSprite = button->AddComponent<engine::Sprite>();
            entry.ButtonSprite->SetColor(kDefault);
            entry.ButtonEvent = button->AddComponent<ButtonHandler>();
            entry.ButtonEvent->ForwardsToTouchHandlers = true;  // its action is the listener below
            button->AddComponent<engine::PointerListener>()->onClick = [this, name] { log.Add(name); };
            handler->Buttons.push_back(entry);
        }
        return handler;
    }
    int PlugPad() {
        const int device = source->PlugController("Xbox Wireless Controller");
        // A frame has to pass after plugging in before the tests switch screens and expect a
        // highlight.
        Frame();
        return device;
    }
    // One press of a pad button, read in the frame it goes down.
    void Press(int pad, int button) {
        source->SetControllerButton(pad, button, true);
        Frame();
        // The release needs its own frame. Without it, two calls in a row would look like one
        // button held down, and the second would not count as a new press.
        source->SetControllerButton(pad, button, false);
        Frame();
    }
    std::vector<bool> Highlighted(ScreenOptionHighlightHandler* handler) const {
        std::vector<bool> lit;
        // Reads ButtonSprite of every entry, so it cannot be used on a list with advert entries,
        // which set only IASTexture.
        for (const ScreenButtons& entry : handler->Buttons) {
            lit.push_back(
                SameColor(entry.ButtonSprite->color(), ScreenOptionHighlightHandler::SpriteHighlightColor));
        }
        return lit;
    }

    testing_support::EventLog log;
    ScreenManager* screens = nullptr;
    MessagePopupManager* popup = nullptr;
    ScreenOptionHighlightHandler* list = nullptr;
};

TEST_F(HighlightTest, NavigationWrapsBothWaysAndConfirmPressesTheHighlightedButton) {
    const int pad = PlugPad();
    screens->SetScreen(ScreenType::BikeSelect, true, true);
    Frame();
    EXPECT_EQ(list->SelectedID, 0);
    EXPECT_EQ(Highlighted(list), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(SameColor(list->Buttons[1].ButtonSprite->color(), kDefault));

    // With three buttons, up from 0 wraps to 2, down from 2 wraps to 0, and the next down reaches
    // 1, which is "next" in the confirm below.
    Press(pad, ControllerSlots::kPadUp);
    EXPECT_EQ(list->SelectedID, 2) << "before the first comes the last";
    Press(pad, ControllerSlots::kPadDown);
    EXPECT_EQ(list->SelectedID, 0) << "after the last comes the first";
    Press(pad, ControllerSlots::kPadDown);
    EXPECT_EQ(Highlighted(list), (std::vector<bool>{false, true, false}));

    Press(pad, 0);  // the bottom face button confirms
    EXPECT_EQ(log.lines, std::vector<std::string>{"next"});
}

TEST_F(HighlightTest, ConfirmHeldWithNavigationOnlyMoves) {
    const int pad = PlugPad();
    screens->SetScreen(ScreenType::BikeSelect, true, true);
    Frame();
    source->SetControllerButton(pad, ControllerSlots::kPadDown, true);
    // Both buttons go down before the same frame, so the list sees them together. Navigation wins:
    // the highlight moves from 0 to 1 and neither the old nor the new button is pressed.
    source->SetControllerButton(pad, 0, true);
    Frame();
    EXPECT_EQ(list->SelectedID, 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(HighlightTest, OnlyTheListInFrontListens) {
    const int pad = PlugPad();
    // The popup's list is picked by its IsPopupMessage flag and not by a screen type, hence
    // Unknown.
    auto* popupList = MakeList(ScreenType::Unknown, {"popup ok"});
    popupList->IsPopupMessage = true;
    auto* otherScreen = MakeList(ScreenType::LevelSelect, {"map 1"});
    screens->SetScreen(ScreenType::BikeSelect, true, true);
    Frame();

    popup->ShowMessage("T", "B");
    Frame();
    Press(pad, 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{"popup ok"}) << "the open popup's list, not the screen's";

    // Takes the popup away without pressing any of its buttons, after which the same confirm
    // reaches "previous", entry 0 of the screen's list.
    popup->CleanupStoredFunctions();
    Frame();
    Press(pad, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"popup ok", "previous"}));
    EXPECT_EQ(otherScreen->SelectedID, 0) << "set up when enabled, never used while its screen is away";
}

// Losing the last controller sets SelectedID to -1 and IsSetup to false, and the buttons lose the
// highlight colour. A touch player would otherwise see a button lit for no reason.
TEST_F(HighlightTest, WithoutAControllerTheHighlightClears) {
    const int pad = PlugPad();
    screens->SetScreen(ScreenType::BikeSelect, true, true);
    Frame();
    EXPECT_TRUE(list->IsSetup);
    source->UnplugController(pad);
    Frame();
    EXPECT_EQ(list->SelectedID, -1);
    EXPECT_FALSE(list->IsSetup);
    EXPECT_EQ(Highlighted(list), (std::vector<bool>{false, false, false}));
}

TEST_F(HighlightTest, AdvertsWithoutImageArePassedInTheDirectionOfTheMove) {
    // Not a television build: an empty advert tile shows nothing, so it never takes the highlight.
    const int pad = PlugPad();
    auto* mixed = MakeList(ScreenType::LevelSelect, {"map 1", "map 2"});
    ScreenButtons advert;
    advert.IASTexture = GameObject::Create("advert")->AddComponent<engine::TextureWidget>();
    // The order becomes map 1, advert, map 2. Down from 0 meets the empty advert at 1 and goes on
    // to 2; up from 2 has to go on to 0, since always skipping forwards would lead back to 2.
    mixed->Buttons.insert(mixed->Buttons.begin() + 1, advert);
    screens->SetScreen(ScreenType::LevelSelect, true, true);
    Frame();
    Press(pad, ControllerSlots::kPadDown);
    EXPECT_EQ(mixed->SelectedID, 2);
    Press(pad, ControllerSlots::kPadUp);
    EXPECT_EQ(mixed->SelectedID, 0) << "stepping back passes the empty advert backwards";

    // The local entry and its copy in the list point to the same texture widget, so the image set
    // here shows up in the list.
    advert.IASTexture->SetTexture(std::make_shared<engine::Texture2D>(4, 4));
    Press(pad, ControllerSlots::kPadDown);
    EXPECT_EQ(mixed->SelectedID, 1) << "an advert with its image takes the highlight";
    // The advert has no listener that writes to the log, so confirming on it must not reach a
    // neighbouring map button.
    Press(pad, 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(HighlightTest, AListOfEmptyAdvertsGivesUpAfterOnePass) {
    auto* adverts = GameObject::Create("adverts")->AddComponent<ScreenOptionHighlightHandler>();
    for (int i = 0; i < 3; ++i) {
        ScreenButtons entry;
        entry.IASTexture = GameObject::Create("advert")->AddComponent<engine::TextureWidget>();
        adverts->Buttons.push_back(entry);
    }
    adverts->Buttons[2].IASTexture->SetTexture(std::make_shared<engine::Texture2D>(4, 4));
    // ChangeSelection judges the entry SelectedID already points to. Entries 0 and 1 are empty, so
    // it goes on to 2.
    adverts->SelectedID = 0;
    adverts->ChangeSelection();
    EXPECT_EQ(adverts->SelectedID, 2) << "moved on to the advert that has its image";

    adverts->Buttons[2].IASTexture->SetTexture(nullptr);
    // Now all three are empty. The search has to stop after one round, as it would otherwise
    // circle forever; -1 marks that nothing is selected.
    adverts->SelectedID = 1;
    adverts->ChangeSelection();
    EXPECT_EQ(adverts->SelectedID, -1) << "no advert can take the highlight";
    EXPECT_FALSE(adverts->IsSetup);
}

}  // namespace
