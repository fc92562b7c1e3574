// Button actions on the whole scene headless: which input fires a button, held buttons, the
// controller's confirm, the dispatch of the rows that show something, the share rectangle and the
// collectable summaries.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Label.h"
#include "scene/MainSceneFixture.h"
#include "ui/ButtonHandler.h"
#include "ui/MessagePopupManager.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace ui_test {
namespace {

using Action = ButtonHandler::ButtonType;
using Event = ButtonHandler::EventType;

// The fixture uses the selected bike as a counter: a button bound to the next-bike action moves
// the index by one each time it acts, so the tests can count actions without a hook in the
// handler.
class Buttons : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        // Read after the boot to the garage, when the vehicle manager and its bikes exist.
        bikeCount = static_cast<int>(VehicleManager::Instance->bikes.size());
    }
    // A button that shows the next bike each time it acts.
    ButtonHandler& NextBikeButton(Event event) {
        auto* handler = engine::GameObject::Create("Next Bike")->AddComponent<ButtonHandler>();
        handler->ButtonEventType = event;
        handler->ButtonActionType = Action::BikeSelectNext;
        // One frame passes before the button is handed back, so its first frame is over when a
        // test starts counting.
        Frame();
        return *handler;
    }
    // How many times the next-bike action ran since `start` (the bikes wrap round).
    int ActedSince(int start) const {
        // Adding bikeCount keeps the difference from going negative at the wrap: with 5 bikes,
        // from index 4 to index 1 is 1 - 4 + 5 = 2 actions. A full round reads as 0, so a test
        // must stay below bikeCount actions.
        return (VehicleManager::Instance->activeBikeId - start + bikeCount) % bikeCount;
    }
    static int Bike() { return VehicleManager::Instance->activeBikeId; }
    static std::string PopupTitle() {
        // A closed popup gives an empty string, so text left in the label from an earlier popup
        // cannot satisfy a check.
        return MessagePopupManager::Instance->IsOpen() ? MessagePopupManager::Instance->TitleLabel->text()
                                                       : "";
    }
    static std::string PopupBody() {
        return MessagePopupManager::Instance->IsOpen() ? MessagePopupManager::Instance->BodyLabel->text()
                                                       : "";
    }

    int bikeCount = 0;
};

TEST_F(Buttons, EachInputFiresOnlyTheButtonsOfItsKindAndNothingFiresOnRelease) {
    struct Case {
        Event event;
        int acts;  // of a click, a press down and up, and a double click
    };
    for (const Case c : {Case{Event::OnClick, 1}, Case{Event::OnPress, 1}, Case{Event::OnDoubleClick, 1},
                         Case{Event::OnRelease, 0}}) {
        SCOPED_TRACE(int(c.event));
        ButtonHandler& button = NextBikeButton(c.event);
        const int start = Bike();
        // Each button gets the whole set of inputs, so a count of 1 shows both that its own kind
        // fired and that the others did not. The OnRelease row expects 0 although OnPress(false)
        // is sent.
        button.OnPress(true);
        button.OnPress(false);
        button.OnClick();
        button.OnDoubleClick();
        EXPECT_EQ(ActedSince(start), c.acts);
        // The button is removed before the next round makes its own.
        engine::Destroy(&button.gameObject());
    }
}

TEST_F(Buttons, AHeldButtonActsEveryFrameUntilReleasedOrDisabled) {
    // Three repeats must not wrap round the list: with 3 bikes they would end on the starting bike
    // and read as 0.
    ASSERT_GE(bikeCount, 5);
    ButtonHandler& button = NextBikeButton(Event::OnUpdateWhilePressed);
    int start = Bike();
    button.OnPress(true);
    Frame();
    Frame();
    Frame();
    // Three frames give exactly three actions, so the press itself adds none; the repeats come
    // from the frame update.
    EXPECT_EQ(ActedSince(start), 3);
    button.OnPress(false);
    start = Bike();
    Frame();
    EXPECT_EQ(ActedSince(start), 0) << "released";

    button.OnPress(true);
    Frame();
    // The button is disabled while still held, with no OnPress(false). Disabling has to clear the
    // pressed flag, or the repeats would resume once it is active again.
    button.gameObject().SetActive(false);
    EXPECT_FALSE(button.IsPressDown);
    button.gameObject().SetActive(true);
    // Taken after the held frame, which already moved the bike on, so that only later actions
    // count.
    start = Bike();
    Frame();
    Frame();
    EXPECT_EQ(ActedSince(start), 0) << "disabling mid-press stops the repeats";
}

TEST_F(Buttons, AControllerConfirmFiresTheActionWhateverItsEventType) {
    // None of these types acts on a single click, so the action can only come from the confirm
    // going past the event type.
    for (const Event event : {Event::OnDoubleClick, Event::OnUpdateWhilePressed, Event::OnRelease}) {
        ButtonHandler& button = NextBikeButton(event);
        const int start = Bike();
        button.OnControllerSelect();
        EXPECT_EQ(ActedSince(start), 1) << int(event);
        engine::Destroy(&button.gameObject());
    }
}

TEST_F(Buttons, AnUnknownActionIsLoggedAndDoesNothing) {
    ButtonHandler& button = NextBikeButton(Event::OnClick);
    // The cast makes a value that no action handles, which leads to the logged fallback.
    button.ButtonActionType = static_cast<Action>(33);
    const int start = Bike();
    button.OnClick();
    EXPECT_TRUE(Logged("Unknown button action!"));
    EXPECT_EQ(ActedSince(start), 0);
}

TEST_F(Buttons, TheSecondCityPopupsQuoteItsPriceAndTheRewardButtonSaysNoAdIsReady) {
    struct Case {
        Action action;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {Action::MapSelectMap2, "MAP LOCKED!",
         "COMPLETE ALL OBJECTIVES TO UNLOCK!\nOR UNLOCK IT NOW FOR :credit:500,000"},
        {Action::MapSelectMap2_UnlockNow, "PURCHASE WITH CR?", "UNLOCK MAP FOR :credit: 500,000"},
        {Action::MapSelectMap3, "COMING SOON!", "MAP NOT YET AVAILABLE!\nCOMING SOON IN AN UPDATE!"},
        {Action::IABRewardAd, "AD NOT READY!", "CHECK YOUR INTERNET CONNECTION AND TRY AGAIN LATER!"},
    };
    // One button serves for all the rows: its action is swapped and CallEvent runs it directly,
    // without any input.
    ButtonHandler& button = NextBikeButton(Event::OnClick);
    for (const Case& c : cases) {
        button.ButtonActionType = c.action;
        button.CallEvent();
        EXPECT_EQ(PopupTitle(), c.title);
        EXPECT_EQ(PopupBody(), c.body);
        // Only this popup's confirm label is checked, because it quotes the price as well.
        if (c.action == Action::MapSelectMap2) {
            EXPECT_EQ(MessagePopupManager::Instance->YesLabel->text(), "UNLOCK NOW :credit:500,000");
        }
        // Answering no closes the popup and the frame lets that settle, so the next row reads the
        // text of its own popup.
        MessagePopupManager::Instance->OnNoClick();
        Frame();
    }
}

TEST_F(Buttons, TheShareRectangleScalesTheFrameFromTheDesignScreenRoundingHalvesToEven) {
    struct Case {
        int screenWidth, screenHeight;
        float frameWidth, frameHeight;
        ButtonHandler::PixelRect rect;
    };
    // The 1280x720 row is the unscaled case. At 1920x1080 everything grows by 1.5, so the offsets
    // 20 and 90 become 30 and 135. The halves are chosen to tell rounding rules apart: rounding
    // half up would turn 50.5 into 51, and cutting would turn 601.5 into 601.
    const Case cases[] = {
        {1280, 720, 400, 300, {20, 90, 400, 300}},
        {1920, 1080, 401, 301, {30, 135, 602, 452}},  // 601.5 and 451.5 go to the even neighbour
        {640, 360, 101, 103, {10, 45, 50, 52}},       // 50.5 -> 50, 51.5 -> 52
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonHandler::ShareRectangle(c.screenWidth, c.screenHeight, c.frameWidth, c.frameHeight),
                  c.rect)
            << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST_F(Buttons, TheCollectableSummaryCountsEveryCityAndShowsEmptyOnesAsNothingOfNothing) {
    CollectableManager& collectables = *CollectableManager::instance;
    // The second city's collectables left out of the table: it has nothing to find.
    std::erase_if(collectables.collectables, [](const auto& record) { return record.mapId != 0; });
    // Counted after the removal and for map 0, so it is also the total over all the cities.
    const int stars = collectables.GetTotalAvailable(CollectableManager::CollectableType::Star, 0);
    ButtonHandler& button = NextBikeButton(Event::OnClick);
    button.ButtonActionType = Action::StarCollectablePopupInfo;
    button.CallEvent();
    EXPECT_EQ(PopupTitle(), "COLLECTABLE STARS");
    // Nothing has been collected yet, so each line starts from 0. With 20 stars the total and the
    // first city both read 0/20, while the emptied city keeps its line and reads 0/0.
    EXPECT_EQ(PopupBody(), "TOTAL: 0/" + std::to_string(stars) + "\n\n[FFFF00]PER MAP:[-]\nTOWNSCAPE: 0/" +
                               std::to_string(stars) + "\nRUVIRUR CITY: 0/0");
}

}  // namespace
}  // namespace ui_test
