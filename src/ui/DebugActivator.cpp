/*
 * Counts taps on the widget, opens a masked text keyboard at the threshold, and polls it each
 * frame until the entry is done or cancelled. A finished entry goes to RunEntry, which picks a
 * command or counts a wrong attempt, and that count feeds the lockout that both OnClick and Update
 * check.
 */
#include "ui/DebugActivator.h"

#include "ads/AdMob_Manager.h"
#include "ads/PersonalisationManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/TextEntryKeyboard.h"
#include "ui/ButtonHandler.h"
#include "ui/MessagePopupManager.h"

namespace {

MessagePopupManager* Popup() {
    return MessagePopupManager::Instance;
}

void OpenInspector() {
    if (AdMob_Manager* ads = AdMob_Manager::instance) ads->DestroyBannerAd(false);
    if (Popup())
        Popup()->ShowMessage(
            "As Inspector Opened?",
            "If the test suite didn't open this is either not a development build or you aren't "
            "using a device configured as a test device!");
    if (AdMob_Manager* ads = AdMob_Manager::instance) ads->OpenAdInspector();
}

void ClearAllData() {
    if (PersonalisationManager* consent = PersonalisationManager::instance) consent->ResetConsent();
    if (SaveDataManager* save = SaveDataManager::Instance) save->DeleteSaveData();
    engine::PreferenceStore::Get().DeleteAll();
    // The app quits from the popup's button, so the stored data is already gone when the message
    // appears.
    if (Popup())
        Popup()->ShowMessage(
            "DATA CLEARED", "THE APP WILL NOW CLOSE, NEXT LAUNCH WILL ACT LIKE A NEW CLEAN INSTALL",
            [] { engine::Application::Quit(); }, "CLOSE APP");
}

}  // namespace

void DebugActivator::OnClick() {
    // With the default of 20, taps 1 to 19 return here and the 20th goes on; the count then
    // restarts at 0, so another prompt takes 20 more taps.
    if (++TotalTaps < TapsToPrompt) return;
    if (IsLockedOut()) {
        if (Popup())
            Popup()->ShowMessage("Too many incorrect passwords!",
                                 "Bruteforce prevention activated! Restart the app to try again");
    } else {
        engine::TextEntryKeyboard::Options options;
        options.autocorrection = false;
        options.multiline = false;
        // What is typed is a password: the field shows dots.
        options.secure = true;
        Keyboard = engine::TextEntryKeyboard::Open("", options, "Enter developer mode password..");
    }
    TotalTaps = 0;
}

void DebugActivator::Update() {
    if (IsLockedOut() || !Keyboard) return;
    switch (Keyboard->status()) {
        case engine::TextEntryKeyboard::Status::Active:
            return;
        case engine::TextEntryKeyboard::Status::Cancelled:
            Keyboard.reset();
            return;
        case engine::TextEntryKeyboard::Status::Done:
            break;
    }
    // The text is copied before the keyboard is released, and the release comes before the
    // command, so the next frame finds no keyboard and the entry runs once.
    const std::string entry = Keyboard->text();
    Keyboard.reset();
    RunEntry(entry);
}

void DebugActivator::RunEntry(const std::string& entry) {
    const std::string inspectorCode = engine::Settings::GetString("developer.inspector_code");
    // Without the first check, a blank entry would match an empty code and open the inspector.
    if (!inspectorCode.empty() && entry == inspectorCode) {
        OpenInspector();
    } else if (entry == engine::Settings::GetString("developer.clear_data_command", "cleardata")) {
        ClearAllData();
    } else if (entry == engine::Settings::GetString("developer.rate_test_command", "ratetest")) {
        ButtonHandler::AskWhichRatingPromptToPreview();
    } else {
        ++PasswordAttempts;
    }
}
