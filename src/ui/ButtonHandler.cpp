/*
 * Turns a button's click, press, double click, hold or controller select into one game action. The
 * input callbacks compare the event with ButtonEventType and pass to CallEvent, which has
 * PerformAction run the case for ButtonActionType and then gives haptic feedback if that is
 * enabled. The work is done by singleton managers, each tested for null, so an action whose
 * manager is absent usually does nothing yet still counts as handled. A button that forwards to
 * touch handlers runs no action itself; on a controller select it clicks the other pointer
 * handlers on its object.
 */
#include "ui/ButtonHandler.h"

#include <vector>

#include "ads/PersonalisationManager.h"
#include "core/AccelerometerManager.h"
#include "core/ControlSelectManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/RefuelingButton.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Widget.h"
#include "promo/IAS_Manager.h"
#include "services/RatingPopupManager.h"
#include "services/ScreenshotManager.h"
#include "services/VanticCore.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"
#include "world/MapSelectionManager.h"

namespace {

using Type = ButtonHandler::ButtonType;
using Category = VehicleManager::CustomisationCategory;
using Screen = ScreenManager::ScreenType;
using Collectable = CollectableManager::CollectableType;

// The design resolution the screenshot frame is laid out for.
constexpr float ReferenceWidth = 1280;
constexpr float ReferenceHeight = 720;

// Can be null, so callers test it before use.
MessagePopupManager* Popup() {
    return MessagePopupManager::Instance;
}

void SetScreen(Screen type) {
    if (ScreenManager::instance) ScreenManager::instance->SetScreen(type, true, true);
}

void Back() {
    if (ScreenManager::instance) ScreenManager::instance->Back();
}

// Enters a map from the level select, with an interstitial wanted on the way in.
void EnterMap(int mapId) {
    GameManager* game = GameManager::Instance;
    if (!game) return;
    // Set before the sequence starts, so the wish is already in place for whatever the sequence
    // does first.
    game->InterstitialWanted = true;
    game->StartSequence(game->LevelEnterSequence(mapId));
    game->isCrashed = false;
}

// Both ways to buy the second map end here. The yes callback runs later, when the player answers,
// so it looks the game manager up again instead of keeping a pointer from now. The no callback
// adds nothing of its own.
void AskToBuyMap2(const std::string& title, const std::string& body) {
    if (!Popup()) return;
    Popup()->ShowMessage(
        title, body,
        [] {
            if (GameManager::Instance) GameManager::Instance->PurchaseMap2();
        },
        [] {}, "UNLOCK NOW :credit:" + engine::Format::ThousandsSeparated(GameManager::Map2Price), "BACK");
}

void ComingSoon() {
    if (Popup()) Popup()->ShowMessage("COMING SOON!", "MAP NOT YET AVAILABLE!\nCOMING SOON IN AN UPDATE!");
}

void ShowCollectableSummary(const char* title, Collectable type) {
    if (Popup()) Popup()->ShowMessage(title, ButtonHandler::CollectableSummary(type));
}

void Customise(Category category) {
    if (VehicleManager::Instance) VehicleManager::Instance->SetCustomisationCategory(category);
}

// Calls `call` with a reference only if the manager exists, which spares one-line callers and
// popup callbacks their own null test.
template <typename Manager, typename Call>
void With(Manager* manager, Call call) {
    if (manager) call(*manager);
}

void ChangeControls() {
    InputManager* input = InputManager::Instance;
    // Controls can be changed only in touch mode. An active controller gets a toast instead, and
    // one whose RefName contains "keyboard" also gets the key help. The name match is
    // case-sensitive.
    if (input && input->IsControllerActive) {
        VanticCore::DisplayToastMessage("You can only change controls while playing in touch mode!", 5);
        if (input->MainController.RefName.find("keyboard") != std::string::npos)
            input->ShowKeyboardControlHelpPopup();
        return;
    }
    With(ControlSelectManager::instance, [](ControlSelectManager& m) { m.ShowControlSelection(); });
}

void QuitQuestion() {
    // With no popup to ask through, the game quits at once, so the quit button still works.
    if (!Popup()) {
        engine::Application::Quit();
        return;
    }
    Popup()->ShowMessage(
        "THANKS FOR PLAYING!", "WANT TO CHECK OUT MORE OF OUR GAMES?",
        [] {
            if (GameManager::Instance) GameManager::Instance->OpenMoreGamesLinkThenQuit();
        },
        [] { engine::Application::Quit(); }, "QUIT & SHOW MORE GAMES", "JUST QUIT");
}

// Takes the tilt calibration before lifting the pause, so play resumes with the angle already set.
void Resume() {
    SetScreen(Screen::Ingame);
    With(AccelerometerManager::Instance, [](AccelerometerManager& m) { m.SetCalibrationAngle(); });
    With(GameManager::Instance, [](GameManager& m) { m.SetPausedState(false); });
    IAS_Manager::RefreshBanners(IAS_Manager::IASAdSize::Square, false);
}

}  // namespace

// ---- input ---------------------------------------------------------------------------------------

void ButtonHandler::OnClick() {
    if (!ForwardsToTouchHandlers && ButtonEventType == EventType::OnClick) CallEvent();
}

void ButtonHandler::OnPress(bool isDown) {
    // Recorded for every button, whatever its event type, because Update reads it to know whether
    // the button is held. The action itself runs only on the way down, not on release.
    IsPressDown = isDown;
    if (!ForwardsToTouchHandlers && ButtonEventType == EventType::OnPress && isDown) CallEvent();
}

void ButtonHandler::OnDoubleClick() {
    if (!ForwardsToTouchHandlers && ButtonEventType == EventType::OnDoubleClick) CallEvent();
}

void ButtonHandler::Update() {
    // Repeats the action once per frame for as long as the button is held.
    if (!ForwardsToTouchHandlers && ButtonEventType == EventType::OnUpdateWhilePressed && IsPressDown)
        CallEvent();
}

void ButtonHandler::OnDisable() {
    // A button disabled while held may never be told of the release. Without this reset, Update
    // would go on firing once the button is enabled again.
    IsPressDown = false;
}

// ButtonEventType is not consulted here: a controller has a single select, so it triggers the
// action even of buttons set to react to a press, a double click or a hold.
void ButtonHandler::OnControllerSelect() {
    if (!ForwardsToTouchHandlers) {
        CallEvent();
        return;
    }
    std::vector<engine::PointerHandler*> handlers;
    gameObject().GetComponents(handlers);
    for (engine::PointerHandler* handler : handlers) {
        // Skips itself, as its own OnClick does nothing while it forwards.
        if (handler != this) handler->OnClick();
    }
}

// ---- the dispatch --------------------------------------------------------------------------------

void ButtonHandler::CallEvent() {
    // False means that no case exists for the action type, not that a manager was absent. Only a
    // handled action reaches the haptic feedback.
    if (!PerformAction()) {
        engine::Log::Error("Unknown button action!");
        return;
    }
    if (DoHapticFeedback) VanticCore::DoHapticFeedback(1, false);
}

// Returns true for every action type that has a case, even if the needed manager is null and
// nothing happened. A new button type needs a case here, or CallEvent logs an error for it. The
// managers are read afresh on each call, so none is kept from an earlier scene.
bool ButtonHandler::PerformAction() {
    VehicleManager* vehicles = VehicleManager::Instance;
    GameManager* game = GameManager::Instance;
    ControlSelectManager* controls = ControlSelectManager::instance;
    RatingPopupManager* rating = RatingPopupManager::instance;
    const std::string price = engine::Format::ThousandsSeparated(GameManager::Map2Price);
    switch (ButtonActionType) {
        case Type::MenuBarBack:
        case Type::BackscreenResume:
            Back();
            return true;
        case Type::BackscreenQuit:
            QuitQuestion();
            return true;
        case Type::BikeSelectChangeRider:
            if (game) game->GoRiderSelect();
            return true;
        case Type::BikeSelectPrevious:
            if (vehicles) vehicles->ChangeSelectedBike(-1);
            return true;
        case Type::BikeSelectNext:
            if (vehicles) vehicles->ChangeSelectedBike(1);
            return true;
        case Type::BikeSelectContinue:
            if (vehicles) vehicles->ContinueSelectedBike();
            return true;
        case Type::RiderSelectPrevious:
            if (vehicles) vehicles->ChangeSelectedRider(-1);
            return true;
        case Type::RiderSelectNext:
            if (vehicles) vehicles->ChangeSelectedRider(1);
            return true;
        case Type::RiderSelectContinue:
            if (vehicles) vehicles->ContinueSelectedRider();
            return true;
        case Type::BikeCustomisePaintCategory:
            Customise(Category::Paint);
            return true;
        case Type::BikeCustomiseWheelsCategory:
            Customise(Category::Wheels);
            return true;
        case Type::BikeCustomiseLightsCategory:
            Customise(Category::Underglow);
            return true;
        case Type::BikeCustomiseDecalsCategory:
            Customise(Category::Decals);
            return true;
        case Type::BikeCustomiseTuneupCategory:
            Customise(Category::StatUpgrades);
            return true;
        case Type::BikeCustomiseUndo:
            if (vehicles) vehicles->UndoSelectedUpgrade();
            return true;
        case Type::BikeCustomiseChooseSelected:
            if (vehicles) vehicles->PurchaseSelectedUpgrade();
            return true;
        case Type::BikeCustomiseContinue:
            // The selection is refreshed before the screen switches, so the level select opens on
            // its current state.
            if (MapSelectionManager::instance) MapSelectionManager::instance->UpdateMapSelection();
            SetScreen(Screen::LevelSelect);
            return true;
        case Type::BikeCustomiseShare:
            // Needs the screenshot manager, its overlay and a widget on that overlay; if one is
            // absent, no picture is taken. The widget's size is in design units, which
            // ShareRectangle turns into pixels.
            if (ScreenshotManager* shots = ScreenshotManager::Instance; shots && shots->screenshotOverlay) {
                if (const auto* frame = shots->screenshotOverlay->GetComponent<engine::Widget>()) {
                    const PixelRect area = ShareRectangle(engine::Screen::width(), engine::Screen::height(),
                                                          float(frame->width()), float(frame->height()));
                    shots->CaptureScreenshot(area.x, area.y, area.width, area.height, true);
                }
            }
            return true;
        case Type::MapSelectMap1:
            EnterMap(0);
            return true;
        case Type::MapSelectMap2:
            // Without a selection manager the map counts as locked, so the player gets the
            // purchase prompt rather than entry.
            if (MapSelectionManager::instance && MapSelectionManager::instance->isMap1Unlocked) {
                EnterMap(1);
                return true;
            }
            AskToBuyMap2("MAP LOCKED!",
                         "COMPLETE ALL OBJECTIVES TO UNLOCK!\nOR UNLOCK IT NOW FOR :credit:" + price);
            return true;
        case Type::MapSelectMap2_UnlockNow:
            // Same prompt and purchase as for the locked map above, but worded as a confirmation
            // of the price.
            AskToBuyMap2("PURCHASE WITH CR?", "UNLOCK MAP FOR :credit: " + price);
            return true;
        case Type::MapSelectMap3:
        case Type::MapSelectMap3_UnlockNow:
            ComingSoon();
            return true;
        case Type::IngamePause:
            SetScreen(Screen::Pause);
            if (game) game->SetPausedState(true);
            return true;
        case Type::IngameFlipVehicle:
            if (vehicles) vehicles->FlipVehicle();
            return true;
        case Type::IngameCameraAngle:
            if (CameraManager::Instance) CameraManager::Instance->NextCameraAngle();
            return true;
        case Type::IngameGarage:
        case Type::PauseGarage:
            if (game) game->GoGarage();
            return true;
        case Type::IngameWorkshop:
        case Type::PauseWorkshop:
            if (game) game->GoWorkshop();
            return true;
        case Type::PauseResume:
            Resume();
            return true;
        case Type::PauseChangeControls:
            ChangeControls();
            return true;
        case Type::ControlSelectButtons:
            if (controls) controls->SelectButtonControls();
            return true;
        case Type::ControlSelectTilt:
            if (controls) controls->SelectTiltControls();
            return true;
        case Type::ControlSelectLeftHanded:
            if (controls) controls->SelectLeftHandedControls();
            return true;
        case Type::ControlSelectRightHanded:
            if (controls) controls->SelectRightHandedControls();
            return true;
        case Type::IABRewardAd:
            // No rewarded ad can be ready before rewarded ads land (docs/pending.md).
            if (Popup())
                Popup()->ShowMessage("AD NOT READY!", "CHECK YOUR INTERNET CONNECTION AND TRY AGAIN LATER!");
            return true;
        case Type::RefuelContinue:
            if (RefuelingButton::Instance) RefuelingButton::Instance->RefuelButtonClick();
            return true;
        case Type::PopupMessageYesButton:
            if (Popup()) Popup()->OnYesClick();
            return true;
        case Type::PopupMessageNoButton:
            if (Popup()) Popup()->OnNoClick();
            return true;
        case Type::AdPersonalisationContinuePersonalised:
            if (PersonalisationManager::instance) PersonalisationManager::instance->OnContinueButtonClicked();
            return true;
        case Type::AdPersonalisationTogglePersonalisation:
        case Type::AdPersonalisationTogglePreferences:
            return true;
        case Type::ClickLockSkip:
            if (ClickLockManager::Instance) ClickLockManager::Instance->SkipClickLock();
            return true;
        case Type::StuntJumpPopupInfo:
            ShowCollectableSummary("STUNT JUMPS", Collectable::StuntJump);
            return true;
        case Type::StarCollectablePopupInfo:
            ShowCollectableSummary("COLLECTABLE STARS", Collectable::Star);
            return true;
        case Type::TrophyCollectablePopupInfo:
            ShowCollectableSummary("COLLECTABLE TROPHIES", Collectable::Trophy);
            return true;
        case Type::Rating1Star:
        case Type::Rating2Star:
        case Type::Rating3Star:
        case Type::Rating4Star:
        case Type::Rating5Star:
            // The star count is the distance from Rating1Star plus one: Rating3Star is 2 away and
            // gives 3. This holds only while the five enumerators stay consecutive and in rising
            // order.
            if (rating)
                rating->SetStarLevel(static_cast<int>(ButtonActionType) -
                                     static_cast<int>(Type::Rating1Star) + 1);
            return true;
        case Type::RatingSubmit:
            if (rating) rating->SubmitRating();
            return true;
        case Type::RatingDebugPrompt:
            AskWhichRatingPromptToPreview();
            return true;
    }
    // Reached only by a type without a case. As the switch has no default, a compiler that warns
    // about unhandled enumerators can point out a forgotten one.
    return false;
}

// ---- what the rows show --------------------------------------------------------------------------

ButtonHandler::PixelRect ButtonHandler::ShareRectangle(int screenWidth, int screenHeight, float frameWidth,
                                                       float frameHeight) {
    // Each axis has its own scale, so the area follows the screen's shape. On 1920 x 1080 both are
    // 1.5, and a 1000 x 500 frame gives x 30, y 135, width 1500, height 750. On 2560 x 1080 scaleX
    // is 2 while scaleY stays 1.5, so x becomes 40 and the width 2000.
    const float scaleX = float(screenWidth) / ReferenceWidth;
    const float scaleY = float(screenHeight) / ReferenceHeight;
    return {engine::Mathf::RoundToInt(scaleX * 20), engine::Mathf::RoundToInt(scaleY * 90),
            engine::Mathf::RoundToInt(scaleX * frameWidth), engine::Mathf::RoundToInt(scaleY * frameHeight)};
}

std::string ButtonHandler::CollectableSummary(Collectable type) {
    const CollectableManager* collectables = CollectableManager::instance;
    // Gives "collected/available" for one map, such as "3/10", or "0/0" without a manager, so the
    // text keeps its layout. The map id -1 is passed for the total line; 0 and 1 are the ids
    // EnterMap uses for the first two maps.
    const auto count = [&](int mapId) {
        if (!collectables) return std::string("0/0");
        return std::to_string(collectables->GetTotalCollected(type, mapId)) + "/" +
               std::to_string(collectables->GetTotalAvailable(type, mapId));
    };
    return "TOTAL: " + count(-1) + "\n\n[FFFF00]PER MAP:[-]\nTOWNSCAPE: " + count(0) +
           "\nRUVIRUR CITY: " + count(1);
}

// Uses the popup's yes and no buttons as two equal choices: yes previews the first prompt, no the
// repeated one. The rating manager is looked up when a button is tapped, and nothing is shown if
// it is absent then.
void ButtonHandler::AskWhichRatingPromptToPreview() {
    if (!Popup()) return;
    Popup()->ShowMessage(
        "Debug rate prompt", "Which rating prompt would you like to preview for debugging?",
        [] { With(RatingPopupManager::instance, [](RatingPopupManager& m) { m.ShowRatePromptFirst(); }); },
        [] { With(RatingPopupManager::instance, [](RatingPopupManager& m) { m.ShowRatePromptRepeated(); }); },
        "First prompt", "Second prompt");
}
