// The advertising-consent flow that runs before any ad is requested: asks the consent service for the
// player's status, shows the game's explanation screen and the service's form when consent is needed,
// guards the exchange with a time-out, then starts the ad manager and runs the caller's callback.
// Every answer of the service is handled on the main thread, and each flow completes exactly once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"
#include "platform/sdk/ConsentService.h"

class PersonalisationManager : public engine::Component {
public:
    static inline PersonalisationManager* instance = nullptr;

    // A class-wide notification: listeners add themselves when enabled and remove themselves when
    // disabled.
    class Notification {
    public:
        using Listener = void (*)();
        void Add(Listener listener);
        void Remove(Listener listener);
        void Invoke() const;
        bool empty() const { return listeners_.empty(); }

    private:
        std::vector<Listener> listeners_;
    };

    // The game flow shows and hides the explanation screen when these are raised.
    static inline Notification OnRequestPersonalisationScreenShow;
    static inline Notification OnRequestPersonalisationScreenHide;

    // ---- settings and scene data
    bool showInAppPersonalisationAndroid = true;
    bool showInAppPersonalisationiOS = true;
    bool debugLogging = false;
    engine::Handle<engine::GameObject> privacyOptions;  // the privacy-options button (optional)

    // ---- state
    std::function<void()> OnAuthRequestsComplete;
    bool isConsentPreloaded = false;
    bool isActiveAuthFlowPending = false;
    bool didAuthRequestTimeout = false;
    bool isMonitoringTimeout = false;

    void DoAuthFlow(std::function<void()> onCompleteCallback, bool forceSkipInAppPersonalisation,
                    const std::string& clickLockString);
    // The explanation screen's continue button.
    void OnContinueButtonClicked();
    void ShowPrivacyOptionsForm(const std::string& clickLockString);
    // Forgets the player's consent (developer mode).
    void ResetConsent();
    bool NeedToShowAuthPrompt() const;
    void UpdatePrivacyButton();

    // How long a consent answer may take before the flow goes on without it (unscaled seconds).
    static constexpr float kConsentTimeoutSeconds = 5;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Answer = engine::ConsentService::Answer;
    using FormError = engine::ConsentService::FormError;
    // Sends a consent update (or answers at once with a preloaded form); `callback` runs on the main
    // thread, at most once.
    void RequestConsent(std::function<void(std::optional<FormError>)> callback, bool forceRequest,
                        bool monitorForManualTimeout);
    engine::Sequence TimeoutMonitor(int flowId, std::shared_ptr<std::function<void()>> onTimeout);
    engine::Sequence StartAuthRequests(std::string clickLockString, int flowId);
    void OnAuthFlowAnswer(int flowId, bool forceSkipInAppPersonalisation, const std::string& clickLockString,
                          std::optional<FormError> error);
    // Ends flow `flowId` if it is still the pending one: starts the ad manager, hides the lock, stores
    // the grant (nothing: keep the stored one) and runs the callback. False if it had already ended.
    bool AuthRequestsComplete(int flowId, std::optional<bool> granted);
    void ConsentDialogEnd(int flowId, std::optional<FormError> error);
    // What the player's answer grants now that the service has answered.
    std::optional<bool> GrantFromStatus() const;
    static void RunOnMainThread(std::function<void()> action);
    static void LogFlowEvent(const std::string& value);

    int flowId_ = 0;  // the id of the pending flow; answers for any other id are late and ignored
};
