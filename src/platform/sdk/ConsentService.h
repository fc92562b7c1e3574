// The consent SDK as the game sees it: the player's consent status, the consent and privacy-options
// forms, and whether ads may be requested. Answers arrive on the SDK's own threads; callers move them
// to the main thread themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

class ConsentService {
public:
    enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
    enum class PrivacyOptionsRequirementStatus : int { Unknown = 0, NotRequired = 1, Required = 2 };
    enum class DebugGeography : int { Disabled = 0, EEA = 1 };

    struct FormError {
        int code = 0;
        std::string message;
    };
    struct RequestParameters {
        DebugGeography debugGeography = DebugGeography::Disabled;
        bool tagForUnderAgeOfConsent = false;
    };
    // Called once per request with the error, or nothing on success.
    using Answer = std::function<void(std::optional<FormError>)>;

    virtual ~ConsentService() = default;

    // The service of the running game (the local one on this machine).
    static ConsentService& Get();

    virtual void RequestConsentInfoUpdate(const RequestParameters& parameters, Answer answer) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
    virtual bool CanRequestAds() const = 0;
    // Whether the player agreed to personalised ads; nothing while they have not chosen.
    virtual std::optional<bool> PersonalisedAdsChoice() const = 0;

    // Loads the consent form for a later ShowConsentForm.
    virtual void LoadConsentForm(Answer loaded) = 0;
    // Shows the loaded form; `dismissed` runs when the player has closed it.
    virtual void ShowConsentForm(Answer dismissed) = 0;
    // Loads the form and shows it when consent is required; `dismissed` runs at once otherwise.
    virtual void LoadAndShowConsentFormIfRequired(Answer dismissed) = 0;
    virtual void ShowPrivacyOptionsForm(Answer dismissed) = 0;
    // Forgets the player's consent.
    virtual void Reset() = 0;
};

}  // namespace engine
