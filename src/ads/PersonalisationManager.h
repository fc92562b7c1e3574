// The advertising-consent flow that runs before any ad is requested.
// A placeholder until the consent flow itself lands: DoAuthFlow shows its click lock and completes at
// the next frame's dispatcher drain (where the consent service's answer would arrive), so launch goes
// straight on to the garage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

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

    private:
        std::vector<Listener> listeners_;
    };

    // The game flow shows and hides the explanation screen when these are raised.
    static inline Notification OnRequestPersonalisationScreenShow;
    static inline Notification OnRequestPersonalisationScreenHide;

    void DoAuthFlow(std::function<void()> onCompleteCallback, bool forceSkipInAppPersonalisation,
                    const std::string& clickLockString);
    // The explanation screen's continue button.
    void OnContinueButtonClicked();
    // Forgets the player's consent answers, so the next launch asks again.
    void ResetConsent();

protected:
    void Awake() override;
    void OnDestroy() override;
};
