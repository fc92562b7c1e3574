// The hidden developer menu on one widget: enough taps open the text keyboard, and the entry is
// matched against the developer commands (the ads inspector, wiping all stored data, previewing the
// rating prompts). Wrong entries are counted; after too many the menu stays shut until the app
// restarts. The inspector's access code and the command words are settings
// ("developer.inspector_code", "developer.clear_data_command", "developer.rate_test_command");
// without an access code configured the inspector cannot be opened from here.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"

namespace engine {
class TextEntryKeyboard;
}

class DebugActivator : public engine::Component, public engine::PointerHandler {
public:
    int TapsToPrompt = 20;
    int PasswordAttemptsPerSession = 3;
    int TotalTaps = 0;
    int PasswordAttempts = 0;
    std::shared_ptr<engine::TextEntryKeyboard> Keyboard;

    // The widget's tap.
    void OnClick() override;

protected:
    void Update() override;

private:
    bool IsLockedOut() const { return PasswordAttempts > PasswordAttemptsPerSession; }
    void RunEntry(const std::string& entry);
};
