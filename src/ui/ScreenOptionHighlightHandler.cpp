/*
 * Moves a highlight over a list of entries from controller input polled each frame. Update stops
 * early unless the list is in front and a controller is available, then turns navigation into Step
 * and confirm into PressSelected. A changed SelectedID goes through ApplySelection, which first
 * moves past adverts without an image and then repaints the whole list. IsSetup tells that a
 * selection has been painted; while it is false, Update starts again from StartingSelection.
 */
#include "ui/ScreenOptionHighlightHandler.h"

#include "core/InputManager.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "promo/IAS_Handler.h"
#include "ui/ButtonHandler.h"
#include "ui/MessagePopupManager.h"

namespace {

bool IsControllerAvailable() {
    // A true result also guarantees that InputManager::Instance is set, which Update relies on
    // when it dereferences it.
    return InputManager::Instance && InputManager::Instance->IsControllerAvailable;
}

}  // namespace

void ScreenOptionHighlightHandler::Awake() {
    for (ScreenButtons& entry : Buttons) {
        // Colours must be recorded before the first highlight is painted, or the highlight colour
        // would be taken for the default. The sprite is preferred over the texture here and in
        // ApplySelection, so the recorded colour belongs to the widget that gets repainted.
        if (entry.ButtonSprite) {
            entry.SetDefaultColor(entry.ButtonSprite->color());
        } else if (entry.IASTexture) {
            entry.SetDefaultColor(entry.IASTexture->color());
        }
    }
}

void ScreenOptionHighlightHandler::OnEnable() {
    IsSetup = false;
    SelectedID = StartingSelection;
    if (IsControllerAvailable()) {
        ChangeSelection();
    } else {
        ClearSelection();
    }
}

bool ScreenOptionHighlightHandler::IsInFront() const {
    const MessagePopupManager* popup = MessagePopupManager::Instance;
    const bool popupOpen = popup && popup->IsOpen();
    if (IsPopupMessage) return popupOpen;
    const ScreenManager* screens = ScreenManager::instance;
    return !popupOpen && screens && ScreenType == screens->activeScreen;
}

void ScreenOptionHighlightHandler::Update() {
    if (!IsInFront()) return;
    if (!IsControllerAvailable()) {
        // IsSetup limits the repaint to the first frame without a controller.
        if (IsSetup) ClearSelection();
        IsSetup = false;
        return;
    }
    if (!IsSetup) {
        SelectedID = StartingSelection;
        ChangeSelection();
    }
    // Both are read every frame so that their presses are seen as edges.
    InputManager& input = *InputManager::Instance;
    const float navigation = input.GetMenuNavigation();
    const bool confirm = input.GetMenuConfirm();
    // Navigation wins when both arrive in one frame, so that confirm is dropped rather than fired
    // on a newly highlighted entry.
    if (navigation > 0) {
        Step(1);
    } else if (navigation < 0) {
        Step(-1);
    } else if (confirm) {
        PressSelected();
    }
}

void ScreenOptionHighlightHandler::Step(int direction) {
    const int count = static_cast<int>(Buttons.size());
    if (count == 0) return;
    SelectedID += direction;
    // With four entries, 3 + 1 = 4 wraps to 0 and 0 - 1 wraps to 3. From no selection (-1), a step
    // forward gives 0 and a step back gives -2, hence also 3.
    if (SelectedID >= count) SelectedID = 0;
    if (SelectedID < 0) SelectedID = count - 1;
    ApplySelection(direction);
}

void ScreenOptionHighlightHandler::PressSelected() {
    if (SelectedID < 0 || SelectedID >= static_cast<int>(Buttons.size())) return;
    ScreenButtons& entry = Buttons[SelectedID];
    if (entry.ButtonEvent) {
        entry.ButtonEvent->OnControllerSelect();
    } else if (entry.IASHandler) {
        entry.IASHandler->OnControllerSelect();
    }
}

void ScreenOptionHighlightHandler::ClearSelection() {
    SelectedID = -1;
    ChangeSelection();
    // The repaint has just set IsSetup to true. Resetting it makes Update try StartingSelection
    // again, so an advert whose image arrives later can still take the highlight.
    IsSetup = false;
}

bool ScreenOptionHighlightHandler::IsUnloadedAdvert(int index) const {
    const ScreenButtons& entry = Buttons[index];
    return !entry.ButtonSprite && entry.IASTexture && !entry.IASTexture->mainTexture();
}

bool ScreenOptionHighlightHandler::SkipUnloadedAdverts(int direction) {
    const int count = static_cast<int>(Buttons.size());
    // No selection counts as success, so that ApplySelection goes on to paint default colours
    // everywhere. This also ends the recursion through ClearSelection below.
    if (SelectedID < 0 || SelectedID >= count) return true;
    // One pass at most: when no entry can take the highlight, it goes nowhere.
    for (int moves = 0; IsUnloadedAdvert(SelectedID); ++moves) {
        // With three unloaded adverts, the third one tested has moves = 2, and 2 + 1 >= 3 gives up
        // after each was tested once.
        if (moves + 1 >= count) {
            ClearSelection();
            return false;
        }
        // Adding count keeps the left side of % from going negative: from 0 going back among
        // three, (0 - 1 + 3) % 3 = 2.
        SelectedID = (SelectedID + direction + count) % count;
    }
    return true;
}

void ScreenOptionHighlightHandler::ChangeSelection() {
    ApplySelection(1);
}

void ScreenOptionHighlightHandler::ApplySelection(int direction) {
    // An advert tile without its image shows nothing and its confirm does nothing, on every build.
    if (!SkipUnloadedAdverts(direction)) return;
    for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
        ScreenButtons& entry = Buttons[i];
        const bool selected = i == SelectedID;
        if (entry.ButtonSprite) {
            entry.ButtonSprite->SetColor(selected ? SpriteHighlightColor : entry.DefaultColor());
        } else if (entry.IASTexture) {
            entry.IASTexture->SetColor(selected ? TextureHighlightColor : entry.DefaultColor());
        }
    }
    IsSetup = true;
}
