// A menu or in-game button's action. The scene gives each button the input that fires it
// (ButtonEventType) and the action (ButtonActionType); CallEvent carries the action out through the
// manager that owns it and then gives a short haptic tick. Controller and TV-remote confirm presses
// fire the same dispatch.
//
// Buttons whose action is not one of the fixed rows (a workshop item, a colour swatch) act through a
// touch handler of their own on the same object; their handler forwards the controller's confirm to
// it (ForwardsToTouchHandlers).
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"
#include "world/CollectableManager.h"

class ButtonHandler : public engine::Component, public engine::PointerHandler {
public:
    enum class EventType : int32_t {
        OnClick = 0,
        OnPress = 1,
        OnRelease = 2,  // no input fires it
        OnDoubleClick = 3,
        OnUpdateWhilePressed = 4,
    };

    // The numbers are stored in scene data and never change.
    enum class ButtonType : int32_t {
        MenuBarBack = 0,
        BackscreenQuit = 5,
        BackscreenResume = 6,
        BikeSelectChangeRider = 7,
        BikeSelectPrevious = 8,
        BikeSelectNext = 9,
        BikeSelectContinue = 10,
        RiderSelectPrevious = 11,
        RiderSelectNext = 12,
        RiderSelectContinue = 13,
        BikeCustomisePaintCategory = 14,
        BikeCustomiseWheelsCategory = 15,
        BikeCustomiseLightsCategory = 16,
        BikeCustomiseDecalsCategory = 17,
        BikeCustomiseTuneupCategory = 18,
        BikeCustomiseUndo = 19,
        BikeCustomiseChooseSelected = 20,
        BikeCustomiseContinue = 21,
        BikeCustomiseShare = 22,
        MapSelectMap1 = 23,
        MapSelectMap2 = 24,
        MapSelectMap2_UnlockNow = 25,
        MapSelectMap3 = 26,
        MapSelectMap3_UnlockNow = 27,
        IngamePause = 28,
        IngameFlipVehicle = 29,
        IngameCameraAngle = 30,
        IngameGarage = 31,
        IngameWorkshop = 32,
        PauseResume = 37,
        PauseGarage = 38,
        PauseWorkshop = 39,
        PauseChangeControls = 40,
        ControlSelectButtons = 41,
        ControlSelectTilt = 42,
        ControlSelectLeftHanded = 43,
        ControlSelectRightHanded = 44,
        IABRewardAd = 50,
        RefuelContinue = 51,
        PopupMessageYesButton = 53,
        PopupMessageNoButton = 54,
        AdPersonalisationContinuePersonalised = 55,
        AdPersonalisationTogglePersonalisation = 56,
        AdPersonalisationTogglePreferences = 57,
        ClickLockSkip = 58,
        StuntJumpPopupInfo = 62,
        StarCollectablePopupInfo = 63,
        TrophyCollectablePopupInfo = 64,
        Rating1Star = 65,
        Rating2Star = 66,
        Rating3Star = 67,
        Rating4Star = 68,
        Rating5Star = 69,
        RatingSubmit = 70,
        RatingDebugPrompt = 71,
    };

    // A rectangle of screen pixels.
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PixelRect&) const = default;
    };

    ButtonHandler() = default;

    // ---- scene data
    EventType ButtonEventType = EventType::OnClick;
    ButtonType ButtonActionType = ButtonType::MenuBarBack;
    bool DoHapticFeedback = true;
    // The action is a touch handler of the button's own object (see the header comment).
    bool ForwardsToTouchHandlers = false;

    // The button is held.
    bool IsPressDown = false;

    // ---- the widget toolkit's input
    void OnClick() override;
    void OnPress(bool isDown) override;
    void OnDoubleClick() override;

    // A controller's confirm: fires the action whatever input usually fires it.
    void OnControllerSelect();
    // The dispatch: the row of ButtonActionType, then the haptic tick.
    void CallEvent();

    // The share capture of the workshop: the screenshot frame of `frameWidth` x `frameHeight` UI units
    // (laid out for 1280 x 720) on a screen of `screenWidth` x `screenHeight` pixels.
    static PixelRect ShareRectangle(int screenWidth, int screenHeight, float frameWidth, float frameHeight);
    // The body of a collectable summary popup: the total and each city's count.
    static std::string CollectableSummary(CollectableManager::CollectableType type);
    // The developer question: preview the first or the repeated rating prompt.
    static void AskWhichRatingPromptToPreview();

protected:
    void Update() override;
    void OnDisable() override;

private:
    // Runs the row; false for a value no row names.
    bool PerformAction();
};
