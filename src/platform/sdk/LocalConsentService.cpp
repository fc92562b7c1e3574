/*
 * Plays a consent flow locally, with a form in the overlay and the player's choice kept in the
 * preference store. Requests and form loads take a script or the settings, then queue their answer
 * in answers_, which Update pumps. The status is worked out on demand from updated_, the region
 * and the stored values, so it stays Unknown until an update has succeeded. Showing a consent form
 * needs a load first, and closing it stores any choice before the dismissal answer is queued.
 */
#include "platform/sdk/LocalConsentService.h"

#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"

namespace engine {

namespace {

constexpr const char* kStatusKey = "local_consent_status";  // ConsentStatus, kept across restarts
constexpr const char* kChoiceKey = "local_consent_choice";  // 1 agreed, 0 refused, missing: no choice

// Returns the pointer by reference so that Get can fill it and OnDestroy can clear it.
LocalConsentService*& Instance() {
    static LocalConsentService* instance = nullptr;
    return instance;
}

}  // namespace

ConsentService& ConsentService::Get() {
    return LocalConsentService::Get();
}

// After the component is destroyed, the next call builds a new one, whose status is Unknown again
// until it is updated.
LocalConsentService& LocalConsentService::Get() {
    if (LocalConsentService* service = Instance()) return *service;
    GameObject* object = GameObject::Create("Consent Service");
    SceneManager::DontDestroyOnLoad(*object);
    Instance() = object->AddComponent<LocalConsentService>();
    return *Instance();
}

void LocalConsentService::OnDestroy() {
    // The check keeps a second component, when destroyed, from clearing the pointer to the
    // registered one.
    if (Instance() == this) Instance() = nullptr;
}

void LocalConsentService::Update() {
    answers_.Pump();
}

// A script is used up by the call that takes it, even a silent one. Settings are read anew each
// time, so a change applies from the next unscripted call.
LocalConsentService::CallScript LocalConsentService::NextScript() {
    if (!scripts_.empty()) {
        CallScript script = scripts_.front();
        scripts_.pop_front();
        return script;
    }
    CallScript script;
    script.latencyFrames = Settings::GetInt("consent.latency_frames", 1);
    if (int code = Settings::GetInt("consent.error_code", 0); code != 0)
        script.error = FormError{code, "Local consent service error"};
    script.answers = !Settings::GetBool("consent.silent", false);
    return script;
}

// The script is taken when the call is made, not when it answers, so scripts match calls in call
// order whatever their latencies. onSuccess runs just before the answer, so a callback that reads
// the status sees the new state. With a silent script neither runs and the state stays as it was.
void LocalConsentService::AnswerCall(Answer answer, std::function<void()> onSuccess) {
    const CallScript script = NextScript();
    if (!script.answers) return;
    answers_.Schedule(script.latencyFrames,
                      [answer = std::move(answer), onSuccess = std::move(onSuccess), error = script.error] {
                          if (!error && onSuccess) onSuccess();
                          if (answer) answer(error);
                      });
}

bool LocalConsentService::ConsentRequiredHere() const {
    return debugEea_ || Settings::GetString("consent.region", "other") == "eea";
}

void LocalConsentService::RequestConsentInfoUpdate(const RequestParameters& parameters, Answer answer) {
    // Counted and recorded before the script is looked at, so silent and failing requests show up
    // too.
    ++requestCount_;
    lastRequest_ = parameters;
    AnswerCall(std::move(answer), [this, eea = parameters.debugGeography == DebugGeography::EEA] {
        debugEea_ = eea;
        updated_ = true;
    });
}

ConsentService::ConsentStatus LocalConsentService::consentStatus() const {
    if (!updated_) return ConsentStatus::Unknown;
    // The region outranks the stored value: with Obtained stored and region "other", the status is
    // NotRequired unless debugEea_ is set.
    if (!ConsentRequiredHere()) return ConsentStatus::NotRequired;
    const int stored = engine::PreferenceStore::Get().GetInt(kStatusKey, 0);
    return stored == static_cast<int>(ConsentStatus::Obtained) ? ConsentStatus::Obtained
                                                               : ConsentStatus::Required;
}

ConsentService::PrivacyOptionsRequirementStatus LocalConsentService::privacyOptionsRequirementStatus() const {
    if (!updated_) return PrivacyOptionsRequirementStatus::Unknown;
    return ConsentRequiredHere() ? PrivacyOptionsRequirementStatus::Required
                                 : PrivacyOptionsRequirementStatus::NotRequired;
}

bool LocalConsentService::CanRequestAds() const {
    const ConsentStatus status = consentStatus();
    return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained;
}

// A stored choice is reported only while the status is Obtained. HasKey tells a refusal, stored as
// 0, from no choice at all.
std::optional<bool> LocalConsentService::PersonalisedAdsChoice() const {
    if (consentStatus() != ConsentStatus::Obtained) return std::nullopt;
    const engine::PreferenceStore& prefs = engine::PreferenceStore::Get();
    if (!prefs.HasKey(kChoiceKey)) return std::nullopt;
    return prefs.GetInt(kChoiceKey) == 1;
}

void LocalConsentService::LoadConsentForm(Answer loaded) {
    AnswerCall(std::move(loaded), [this] { formLoaded_ = true; });
}

void LocalConsentService::ShowConsentForm(Answer dismissed) {
    if (!formLoaded_) {
        // This failure goes through the queue like other answers, but uses up no script.
        answers_.Schedule(0, [dismissed = std::move(dismissed)] {
            if (dismissed) dismissed(FormError{3, "No consent form loaded"});
        });
        return;
    }
    formLoaded_ = false;  // a form is shown once
    ShowForm("We value your privacy", std::move(dismissed));
}

void LocalConsentService::LoadAndShowConsentFormIfRequired(Answer dismissed) {
    // Unknown counts as not required here: no form appears and the answer carries no error.
    if (consentStatus() != ConsentStatus::Required) {
        answers_.Schedule(0, [dismissed = std::move(dismissed)] {
            if (dismissed) dismissed(std::nullopt);
        });
        return;
    }
    // Stands in for LoadConsentForm, so this path takes no script and cannot fail to load.
    formLoaded_ = true;
    ShowConsentForm(std::move(dismissed));
}

void LocalConsentService::ShowPrivacyOptionsForm(Answer dismissed) {
    ShowForm("Privacy options", std::move(dismissed));
}

void LocalConsentService::ShowForm(const char* title, Answer dismissed) {
    formDismissed_ = std::move(dismissed);
    Overlay::Form form;
    form.title = title;
    form.body =
        "This app and its advertising partners use data from your device to show adverts. "
        "Choose whether the adverts may be personalised for you.";
    // The order must match FormButton, whose value PressFormButton passes as the index:
    // DoNotConsent is 1, the second button. Close passes no choice, so the stored values stay
    // untouched.
    form.buttons = {{"Consent", [this] { CloseForm(true); }},
                    {"Do not consent", [this] { CloseForm(false); }},
                    {"Close", [this] { CloseForm(std::nullopt); }}};
    form_ = Overlay::Get().ShowForm(std::move(form));
}

bool LocalConsentService::PressFormButton(FormButton button) {
    return form_ && Overlay::Get().PressButton(form_, static_cast<size_t>(button));
}

void LocalConsentService::CloseForm(std::optional<bool> choice) {
    form_ = 0;
    // A refusal also stores Obtained, since the player has answered. In region "eea" after an
    // update, "Do not consent" makes CanRequestAds true and PersonalisedAdsChoice false.
    if (choice) {
        engine::PreferenceStore& prefs = engine::PreferenceStore::Get();
        prefs.SetInt(kStatusKey, static_cast<int>(ConsentStatus::Obtained));
        prefs.SetInt(kChoiceKey, *choice ? 1 : 0);
    }
    // Moving the callback out leaves formDismissed_ empty, so a dismissal handler can show another
    // form without losing its own callback.
    answers_.Schedule(0, [dismissed = std::exchange(formDismissed_, {})] {
        if (dismissed) dismissed(std::nullopt);
    });
}

void LocalConsentService::Reset() {
    engine::PreferenceStore& prefs = engine::PreferenceStore::Get();
    prefs.DeleteKey(kStatusKey);
    prefs.DeleteKey(kChoiceKey);
    updated_ = false;
    debugEea_ = false;
    formLoaded_ = false;
}

}  // namespace engine
