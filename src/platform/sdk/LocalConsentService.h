// The consent service of this machine: a real consent form in the overlay and a status that survives
// restarts (preference store), in a region given by the setting "consent.region" ("eea" asks for
// consent, anything else does not). Every call can be scripted with a latency in frames, an error or
// no answer at all; unscripted calls take the settings "consent.latency_frames" (default 1),
// "consent.error_code" (0: none) and "consent.silent" (no answer).
#pragma once

#include <deque>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/sdk/ConsentService.h"
#include "platform/sdk/WorkerAnswerQueue.h"
#include "platform/widgets/Overlay.h"

namespace engine {

class LocalConsentService : public Component, public ConsentService {
public:
    struct CallScript {
        int latencyFrames = 1;
        std::optional<FormError> error;
        bool answers = true;
    };
    // The form's buttons, in their order on the form.
    enum class FormButton : size_t { Consent = 0, DoNotConsent = 1, Close = 2 };

    // Created in the persistent scene on first use.
    static LocalConsentService& Get();

    // The next calls take these scripts, one each, before falling back to the settings.
    void ScriptNextCall(CallScript script) { scripts_.push_back(script); }
    // The consent or privacy form showing now (0 when none).
    Overlay::ItemId showingForm() const { return form_; }
    // Presses a button of the showing form as the player would; false without a form.
    bool PressFormButton(FormButton button);
    int requestCount() const { return requestCount_; }
    std::optional<RequestParameters> lastRequest() const { return lastRequest_; }

    void RequestConsentInfoUpdate(const RequestParameters& parameters, Answer answer) override;
    ConsentStatus consentStatus() const override;
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override;
    bool CanRequestAds() const override;
    std::optional<bool> PersonalisedAdsChoice() const override;
    void LoadConsentForm(Answer loaded) override;
    void ShowConsentForm(Answer dismissed) override;
    void LoadAndShowConsentFormIfRequired(Answer dismissed) override;
    void ShowPrivacyOptionsForm(Answer dismissed) override;
    void Reset() override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    CallScript NextScript();
    // Answers per the next script: with its error, or `onSuccess` run first and then no error.
    void AnswerCall(Answer answer, std::function<void()> onSuccess = {});
    bool ConsentRequiredHere() const;
    void ShowForm(const char* title, Answer dismissed);
    void CloseForm(std::optional<bool> choice);

    std::deque<CallScript> scripts_;
    WorkerAnswerQueue answers_;
    bool updated_ = false;  // a consent update has answered since start
    bool debugEea_ = false;
    bool formLoaded_ = false;
    Overlay::ItemId form_ = 0;
    Answer formDismissed_;
    int requestCount_ = 0;
    std::optional<RequestParameters> lastRequest_;
};

}  // namespace engine
