/*
 * Walks the player through two questions by switching two containers on one screen.
 * ShowControlSelection opens the first; a choice of control method leads to the second, and a
 * choice of hand to HideControlSelection. GameManager applies and stores each answer on the way. A
 * missing GameManager, screen manager or container skips its own part and does not stop the chain.
 */
#include "core/ControlSelectManager.h"

#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "ui/ScreenManager.h"

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void ShowScreen(ScreenManager::ScreenType type) {
    if (ScreenManager::instance) ScreenManager::instance->SetScreen(type, true, true);
}

}  // namespace

void ControlSelectManager::Awake() {
    core::ClaimInstance(instance, this);
}

void ControlSelectManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void ControlSelectManager::ShowControlSelection() {
    ShowScreen(ScreenManager::ScreenType::ControlSelect);
    AskControlType();
}

void ControlSelectManager::AskControlType() {
    SetActive(controlMethodStepContainer, true);
    SetActive(handedModeStepContainer, false);
}

void ControlSelectManager::SelectButtonControls() {
    if (GameManager::Instance) GameManager::Instance->SetControlMethod(GameManager::ControlMethods::Joystick);
    // Must follow SetControlMethod, because the hand step reads SelectedControlMethod to decide
    // which buttons to show.
    AskHandedModeForActiveControlType();
}

void ControlSelectManager::SelectTiltControls() {
    if (GameManager::Instance) GameManager::Instance->SetControlMethod(GameManager::ControlMethods::Tilt);
    AskHandedModeForActiveControlType();
}

void ControlSelectManager::AskHandedModeForActiveControlType() {
    SetActive(controlMethodStepContainer, false);
    SetActive(handedModeStepContainer, true);
    const bool onScreenSteering = GameManager::Instance && GameManager::Instance->SelectedControlMethod ==
                                                               GameManager::ControlMethods::Joystick;
    // Tilt steers without these buttons, so they are hidden then, and also when there is no
    // GameManager.
    for (const auto& button : steeringControlButtons) SetActive(button, onScreenSteering);
}

void ControlSelectManager::SelectLeftHandedControls() {
    // The first argument asks for the right-handed layout, so false means left; the second has the
    // choice stored.
    if (GameManager::Instance) GameManager::Instance->SetHandedMode(false, true);
    HideControlSelection();
}

void ControlSelectManager::SelectRightHandedControls() {
    if (GameManager::Instance) GameManager::Instance->SetHandedMode(true, true);
    HideControlSelection();
}

void ControlSelectManager::HideControlSelection() {
    if (SaveDataManager* save = SaveDataManager::Instance) {
        // Set before the save so that it is stored with it. GameManager::WantsControlSelection
        // reads it to stop asking on later level enters, unless AlwaysAskControlSelection is set.
        save->PlayerAnalytics.HasSelectedControls = true;
        save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
    }
    ShowScreen(ScreenManager::ScreenType::Pause);
}
