// The modal message popup: a title, a body and either one confirm button (an information popup) or
// a yes and a no button (a question), each of which may run a callback. A callback may open a new
// popup; that popup then stays open with its own callbacks.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Label;
}

class MessagePopupManager : public engine::Component {
public:
    using CallbackFunction = std::function<void()>;

    static inline MessagePopupManager* Instance = nullptr;

    // ---- scene data
    // The popup's root: the popup counts as open while it is active.
    engine::Handle<engine::GameObject> Container;
    engine::Handle<engine::Label> TitleLabel;
    engine::Handle<engine::Label> BodyLabel;
    // The button groups: yes and no for a question, the confirm group for an information popup.
    engine::Handle<engine::GameObject> YesContainer;
    engine::Handle<engine::GameObject> NoContainer;
    engine::Handle<engine::GameObject> OkContainer;
    engine::Handle<engine::Label> YesLabel;
    engine::Handle<engine::Label> NoLabel;
    engine::Handle<engine::Label> OkLabel;

    // ---- the open popup's callbacks
    CallbackFunction StoredYesFunction;
    CallbackFunction StoredNoFunction;
    // Set by a button press and cleared by a show, so a popup opened from a callback survives it.
    bool ShouldRunCleanup = false;

    // ---- information popups (confirm caption "Ok" unless given)
    void ShowMessage(const std::string& Title, const std::string& Body);
    void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y);
    void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                     const std::string& ConfirmString);
    // ---- questions (captions "Yes" and "No" unless given)
    void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                     CallbackFunction N);
    void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                     CallbackFunction N, const std::string& YesString, const std::string& NoString);

    // The two forms every overload comes down to.
    void ShowStandardMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                             const std::string& ConfirmString);
    void ShowQuestionMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                             CallbackFunction N, const std::string& YesString, const std::string& NoString);

    // ---- the buttons (the confirm button of an information popup is a yes button)
    void OnYesClick();
    void OnNoClick();
    // Forgets both callbacks and closes the popup.
    void CleanupStoredFunctions();

    bool IsOpen() const { return Container && Container->activeSelf(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Beep, open, texts; the caller sets up the buttons.
    void OpenWithTexts(const std::string& Title, const std::string& Body);
    void RunButton(const CallbackFunction& stored);
};
