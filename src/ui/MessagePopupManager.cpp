/*
 * Shows one popup at a time and runs the callback of the button pressed. The ShowMessage overloads
 * fill in default captions and end in the standard or the question form; both open the popup
 * through OpenWithTexts, then set the buttons and store the callbacks. A press goes through
 * RunButton, which closes the popup afterwards unless the callback has opened another.
 * ShouldRunCleanup carries that news from the show back to the press.
 */
#include "ui/MessagePopupManager.h"

#include <utility>

#include "core/ManagerInstance.h"
#include "platform/widgets/Label.h"
#include "ui/SoundManager.h"

namespace {

// An unset scene reference is skipped, so a popup lacking one label or group still shows the rest.
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void SetText(const engine::Handle<engine::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace

void MessagePopupManager::Awake() {
    core::ClaimInstance(Instance, this);
}

void MessagePopupManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

// ---- overloads ------------------------------------------------------------------------------------

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body) {
    // With no callback stored, the confirm button just closes the popup.
    ShowStandardMessage(Title, Body, nullptr, "Ok");
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y) {
    ShowStandardMessage(Title, Body, std::move(Y), "Ok");
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      const std::string& ConfirmString) {
    ShowStandardMessage(Title, Body, std::move(Y), ConfirmString);
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      CallbackFunction N) {
    ShowQuestionMessage(Title, Body, std::move(Y), std::move(N), "Yes", "No");
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      CallbackFunction N, const std::string& YesString,
                                      const std::string& NoString) {
    ShowQuestionMessage(Title, Body, std::move(Y), std::move(N), YesString, NoString);
}

// ---- the two forms --------------------------------------------------------------------------------

void MessagePopupManager::OpenWithTexts(const std::string& Title, const std::string& Body) {
    // Tells a RunButton further up the call stack that a new popup has taken over and must not be
    // cleaned up.
    ShouldRunCleanup = false;
    if (SoundManager::Instance) {
        SoundManager::Instance->PlaySound(SoundManager::SoundList::NotificationBeep, 1, 1, false);
    }
    SetActive(Container, true);
    SetText(TitleLabel, Title);
    SetText(BodyLabel, Body);
}

void MessagePopupManager::ShowStandardMessage(const std::string& Title, const std::string& Body,
                                              CallbackFunction Y, const std::string& ConfirmString) {
    OpenWithTexts(Title, Body);
    // Each form sets all three groups, because the popup before it may have been of the other kind
    // and left its buttons active.
    SetActive(YesContainer, false);
    SetActive(NoContainer, false);
    SetActive(OkContainer, true);
    SetText(OkLabel, ConfirmString);
    // The stored no callback is left as it was: only a question's no button could run it.
    StoredYesFunction = std::move(Y);
}

void MessagePopupManager::ShowQuestionMessage(const std::string& Title, const std::string& Body,
                                              CallbackFunction Y, CallbackFunction N,
                                              const std::string& YesString, const std::string& NoString) {
    OpenWithTexts(Title, Body);
    SetActive(YesContainer, true);
    SetActive(NoContainer, true);
    SetActive(OkContainer, false);
    SetText(YesLabel, YesString);
    SetText(NoLabel, NoString);
    // Opening a question over another popup replaces that popup's callbacks without running them.
    StoredYesFunction = std::move(Y);
    StoredNoFunction = std::move(N);
}

// ---- buttons --------------------------------------------------------------------------------------

void MessagePopupManager::OnYesClick() {
    RunButton(StoredYesFunction);
}

void MessagePopupManager::OnNoClick() {
    RunButton(StoredNoFunction);
}

void MessagePopupManager::RunButton(const CallbackFunction& stored) {
    // Must be set before the callback runs. If the callback calls ShowMessage, the flag goes from
    // true to false, and the check below leaves the new popup and its callbacks alone; otherwise
    // it stays true and the popup closes.
    ShouldRunCleanup = true;
    // The callback runs from a copy: opening a new popup from it replaces the stored callbacks while
    // it is still running.
    if (CallbackFunction callback = stored) callback();
    if (ShouldRunCleanup) CleanupStoredFunctions();
}

void MessagePopupManager::CleanupStoredFunctions() {
    // Clearing both also removes a no callback that an information popup left in place from an
    // earlier question.
    StoredYesFunction = nullptr;
    StoredNoFunction = nullptr;
    SetActive(Container, false);
}
