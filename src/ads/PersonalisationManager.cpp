/*
 * Runs the advert consent flow and passes its outcome to the ad manager. Start preloads the
 * consent form; DoAuthFlow opens a numbered flow, asks the service for the consent state and lets
 * OnAuthFlowAnswer either finish or go on to the in-app screen and the consent form. The endings
 * of a flow meet in AuthRequestsComplete, which releases the click lock and calls the caller's
 * callback. Service answers can arrive late, so steps carry the flow number and are ignored once
 * flowId_ has moved on or no flow is pending. Answers from the service pass through
 * RunOnMainThread before they touch this state.
 */
#include "ads/PersonalisationManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ads/AdMob_Manager.h"
#include "core/MainThreadDispatcher.h"
#include "core/ManagerInstance.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "ui/ClickLockManager.h"

namespace {

using engine::ConsentService;

ConsentService& Consent() {
    return ConsentService::Get();
}

void ShowLock(const std::string& text) {
    if (ClickLockManager::Instance)
        ClickLockManager::Instance->ShowClickLock(text, true, false, false, false, true);
}

void HideLock() {
    if (ClickLockManager::Instance) ClickLockManager::Instance->HideClickLock();
}

// The analytics debug switch asks the consent service to act as if the player were in the EEA.
bool AnalyticsDebugMode() {
    return FirebaseManager::instance && FirebaseManager::instance->debugMode;
}

}  // namespace

void PersonalisationManager::Notification::Add(Listener listener) {
    // Empty listeners are dropped, but duplicates are kept and called once for each time they were
    // added.
    if (listener) listeners_.push_back(listener);
}

void PersonalisationManager::Notification::Remove(Listener listener) {
    auto found = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    // Searching from the back removes the most recently added match and leaves earlier duplicates.
    // A reverse iterator's base() points one element past the one it refers to, so std::next is
    // needed to erase the match itself.
    if (found != listeners_.rend()) listeners_.erase(std::next(found).base());
}

void PersonalisationManager::Notification::Invoke() const {
    // A copy, so a listener may remove itself while it is being called.
    const std::vector<Listener> snapshot = listeners_;
    // The round is fixed by the copy: a listener added during it waits for the next Invoke, and
    // one removed during it is still called if its turn has not come.
    for (Listener listener : snapshot) listener();
}

void PersonalisationManager::Awake() {
    core::ClaimInstance(instance, this);
    // Hidden until UpdatePrivacyButton has a consent state to judge by.
    if (privacyOptions) privacyOptions->SetActive(false);
}

void PersonalisationManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void PersonalisationManager::RunOnMainThread(std::function<void()> action) {
    if (MainThreadDispatcher::instance) {
        MainThreadDispatcher::instance->Enqueue(std::move(action));
    } else {
        // With no dispatcher the action runs at once on the calling thread, so callers must not
        // count on it being deferred.
        action();
    }
}

void PersonalisationManager::LogFlowEvent(const std::string& value) {
    FirebaseAnalyticsManager::LogEvent("personalisation_auth_flow", "type", value);
}

void PersonalisationManager::Start() {
    // Preload the form so a later flow can skip the network request.
    RequestConsent(
        [this](std::optional<FormError> error) {
            if (error) {
                engine::Log::Error("Preload consent form error: {} - {}", error->code, error->message);
                UpdatePrivacyButton();
                // Only a flow that is waiting is completed; with none the ad manager just starts.
                if (isActiveAuthFlowPending) {
                    // A flow may have begun while the preload was under way, so the current number
                    // is used. Passing no grant leaves the ad manager's personalisation setting as
                    // it was.
                    AuthRequestsComplete(flowId_, std::nullopt);
                } else if (AdMob_Manager::instance &&
                           !AdMob_Manager::instance->hasAdMobInitializeBeenCalled) {
                    AdMob_Manager::instance->InitializeAdMob();
                }
                return;
            }
            Consent().LoadConsentForm([this](std::optional<FormError> loadError) {
                RunOnMainThread([this, loadError] {
                    // Set only once the form has loaded. From then on an unforced RequestConsent
                    // answers without asking the service.
                    isConsentPreloaded = !loadError;
                    if (loadError)
                        engine::Log::Error("Consent form error: {} - {}", loadError->code,
                                           loadError->message);
                });
            });
        },
        true, false);
}

void PersonalisationManager::RequestConsent(std::function<void(std::optional<FormError>)> callback,
                                            bool forceRequest, bool monitorForManualTimeout) {
    // The service's answer and the time-out race: whichever comes first is the answer.
    auto once = std::make_shared<std::function<void(std::optional<FormError>)>>(std::move(callback));
    // Both copies of this lambda share one callback through the pointer. It is emptied before it
    // is called, so the loser of the race finds nothing to run, even if the callback itself leads
    // back here.
    auto answerOnce = [once](std::optional<FormError> error) {
        if (!*once) return;
        auto callback = std::exchange(*once, {});
        callback(error);
    };
    if (!forceRequest && isConsentPreloaded) {
        // The callback runs before RequestConsent returns, so the caller's state must be complete
        // before the call.
        answerOnce(std::nullopt);
        return;
    }
    if (monitorForManualTimeout) {
        // Set before the sequence starts, because the monitor stops as soon as it sees this flag
        // cleared. The monitor also needs a pending flow, which DoAuthFlow marks beforehand.
        isMonitoringTimeout = true;
        auto onTimeout = std::make_shared<std::function<void()>>([answerOnce] { answerOnce(std::nullopt); });
        StartSequence(TimeoutMonitor(flowId_, onTimeout));
    }
    ConsentService::RequestParameters parameters;
    parameters.debugGeography =
        AnalyticsDebugMode() ? ConsentService::DebugGeography::EEA : ConsentService::DebugGeography::Disabled;
    parameters.tagForUnderAgeOfConsent = false;
    Consent().RequestConsentInfoUpdate(parameters, [answerOnce](std::optional<FormError> error) {
        RunOnMainThread([answerOnce, error] { answerOnce(error); });
    });
}

engine::Sequence PersonalisationManager::TimeoutMonitor(int flowId,
                                                        std::shared_ptr<std::function<void()>> onTimeout) {
    float waited = 0;
    // Ends quietly when the flow is finished, answered or replaced by a newer one. Time is added
    // up frame by frame from the unscaled clock, so a game paused by time scale still times out.
    while (isActiveAuthFlowPending && isMonitoringTimeout && flowId == flowId_) {
        if (waited > kConsentTimeoutSeconds) {
            // The time-out answers with no error, just as a success does, so this flag must be set
            // first: it is all OnAuthFlowAnswer has to tell the two apart.
            didAuthRequestTimeout = true;
            (*onTimeout)();
            co_return;
        }
        co_await engine::NextFrame();
        waited += engine::Time::unscaledDeltaTime();
    }
}

void PersonalisationManager::DoAuthFlow(std::function<void()> onCompleteCallback,
                                        bool forceSkipInAppPersonalisation,
                                        const std::string& clickLockString) {
    ShowLock(clickLockString);
    isMonitoringTimeout = false;
    didAuthRequestTimeout = false;
    isActiveAuthFlowPending = true;
    OnAuthRequestsComplete = std::move(onCompleteCallback);
    // A call made while another flow waits takes over from it: the callback has been replaced and
    // the raised number turns the older flow's answers stale. The number must be raised before
    // RequestConsent, which may answer at once and hands flowId_ to the time-out monitor.
    const int flowId = ++flowId_;
    LogFlowEvent("request_start");
    RequestConsent(
        [this, flowId, forceSkipInAppPersonalisation, clickLockString](std::optional<FormError> error) {
            OnAuthFlowAnswer(flowId, forceSkipInAppPersonalisation, clickLockString, error);
        },
        false, true);
}

void PersonalisationManager::OnAuthFlowAnswer(int flowId, bool forceSkipInAppPersonalisation,
                                              const std::string& clickLockString,
                                              std::optional<FormError> error) {
    if (flowId != flowId_ || !isActiveAuthFlowPending) return;  // a late answer for a flow already ended
    // The time limit covers only the wait for the service's answer, not the time the player spends
    // on the screens that follow.
    isMonitoringTimeout = false;
    if (error) {
        engine::Log::Warning("Silent consent error: {} - {}", error->code, error->message);
        LogFlowEvent("auth_error_" + std::to_string(error->code));
        AuthRequestsComplete(flowId, std::nullopt);
        return;
    }
    if (didAuthRequestTimeout) {
        engine::Log::Error("Auth request timeout! Force skipping prompt.");
        LogFlowEvent("auth_timeout");
        AuthRequestsComplete(flowId, std::nullopt);
        return;
    }
    UpdatePrivacyButton();
    if (!NeedToShowAuthPrompt()) {
        LogFlowEvent("auth_not_required");
        engine::Log::Debug(debugLogging, "Auth not required, skipping auth request prompts");
        AuthRequestsComplete(flowId, GrantFromStatus());
        return;
    }
    // The lock comes off before the in-app screen appears; StartAuthRequests puts it back.
    HideLock();
    const bool platformWantsScreen = showInAppPersonalisationAndroid;
    if (!forceSkipInAppPersonalisation && platformWantsScreen) {
        // With no listener there is no screen to bring the player to the continue button, so the
        // flow goes straight to the consent form instead of waiting.
        if (!OnRequestPersonalisationScreenShow.empty()) {
            LogFlowEvent("ingame_screen_before_auth");
            OnRequestPersonalisationScreenShow.Invoke();
            return;  // the continue button goes on
        }
    } else {
        LogFlowEvent("show_auth_prompts");
    }
    StartSequence(StartAuthRequests(clickLockString, flowId));
}

void PersonalisationManager::OnContinueButtonClicked() {
    // The screen is hidden even for a press that belongs to no flow.
    OnRequestPersonalisationScreenHide.Invoke();
    if (!isActiveAuthFlowPending) return;  // a stray press with no flow waiting
    StartSequence(StartAuthRequests("LOADING", flowId_));
}

// The text is taken by value because the sequence goes on after the caller has returned, when a
// reference could be left dangling.
engine::Sequence PersonalisationManager::StartAuthRequests(std::string clickLockString, int flowId) {
    ShowLock(clickLockString);
    co_await engine::NextFrame();
    auto dismissed = [this, flowId](std::optional<FormError> error) {
        RunOnMainThread([this, flowId, error] { ConsentDialogEnd(flowId, error); });
    };
    if (isConsentPreloaded) {
        isConsentPreloaded = false;  // a loaded form is shown once
        Consent().ShowConsentForm(dismissed);
        co_return;
    }
    // Without a preloaded form the consent state is requested afresh, and the form is loaded and
    // shown in one step. No time-out is monitored here.
    RequestConsent(
        [this, flowId, dismissed](std::optional<FormError> error) {
            if (error) {
                engine::Log::Error("Show consent form error: {} - {}", error->code, error->message);
                UpdatePrivacyButton();
                AuthRequestsComplete(flowId, std::nullopt);
                return;
            }
            Consent().LoadAndShowConsentFormIfRequired(dismissed);
        },
        true, false);
}

void PersonalisationManager::ConsentDialogEnd(int flowId, std::optional<FormError> error) {
    if (error) engine::Log::Error("Consent form error: {} - {}", error->code, error->message);
    UpdatePrivacyButton();
    // A form that failed reports no grant, rather than a refusal, so the earlier setting stands.
    AuthRequestsComplete(flowId, error ? std::nullopt : GrantFromStatus());
}

// Three outcomes are possible: true or false is passed to the ad manager, while an empty result
// means nothing is known and nothing is changed. Consent that was obtained but carries no readable
// choice counts as a refusal, as does consent still required after the form.
std::optional<bool> PersonalisationManager::GrantFromStatus() const {
    switch (Consent().consentStatus()) {
        case ConsentService::ConsentStatus::NotRequired:
            return true;
        case ConsentService::ConsentStatus::Obtained:
            return Consent().PersonalisedAdsChoice().value_or(false);
        case ConsentService::ConsentStatus::Required:
            return false;
        case ConsentService::ConsentStatus::Unknown:
            break;
    }
    return std::nullopt;
}

bool PersonalisationManager::AuthRequestsComplete(int flowId, std::optional<bool> granted) {
    AdMob_Manager* ads = AdMob_Manager::instance;
    // Done before the staleness check, so even a late or abandoned flow gets adverts initialised.
    // It also comes before the grant is set below.
    if (ads && !ads->hasAdMobInitializeBeenCalled) ads->InitializeAdMob();
    if (flowId != flowId_ || !isActiveAuthFlowPending) return false;
    HideLock();
    // This tests whether there is an answer, not what it is: a refusal is passed on too.
    if (ads && granted) ads->SetPersonalisationGranted(*granted);
    isActiveAuthFlowPending = false;
    isMonitoringTimeout = false;
    // The flags are cleared and the callback is taken out of its member before it runs, so it can
    // start a new flow with DoAuthFlow without that flow's state being wiped afterwards.
    if (auto callback = std::exchange(OnAuthRequestsComplete, {})) callback();
    return true;
}

bool PersonalisationManager::NeedToShowAuthPrompt() const {
    return Consent().consentStatus() == ConsentService::ConsentStatus::Required;
}

void PersonalisationManager::UpdatePrivacyButton() {
    if (!privacyOptions) return;
    // Both conditions must hold: adverts may be requested, and the service says a privacy options
    // entry is required.
    privacyOptions->SetActive(Consent().CanRequestAds() &&
                              Consent().privacyOptionsRequirementStatus() ==
                                  ConsentService::PrivacyOptionsRequirementStatus::Required);
}

void PersonalisationManager::ShowPrivacyOptionsForm(const std::string& clickLockString) {
    ShowLock(clickLockString);
    // This stands apart from the numbered flow and touches none of its state. The lambdas capture
    // no manager pointer, so the answer can arrive after this object is gone.
    Consent().ShowPrivacyOptionsForm([](std::optional<FormError> error) {
        RunOnMainThread([error] {
            if (error) engine::Log::Error("Privacy form error: {} - {}", error->code, error->message);
            HideLock();
            // The player may have changed their mind: the next requests carry the new choice.
            if (AdMob_Manager::instance && !error) {
                // When no choice can be read, the current setting stays.
                if (auto choice = ConsentService::Get().PersonalisedAdsChoice())
                    AdMob_Manager::instance->SetPersonalisationGranted(*choice);
            }
        });
    });
}

void PersonalisationManager::ResetConsent() {
    Consent().Reset();
    // Clearing this makes the next flow ask the service again instead of taking the preloaded
    // shortcut. Personalisation is then withdrawn until a later answer grants it.
    isConsentPreloaded = false;
    if (AdMob_Manager::instance) AdMob_Manager::instance->SetPersonalisationGranted(false);
}
