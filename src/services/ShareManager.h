// A text share scheduled for the next frame: several requests in one frame run once, with the last.
// The share goes straight to the default app or through a chooser titled "Share Via".
#pragma once

#include <string>

#include "platform/engine/Component.h"

class ShareManager : public engine::Component {
public:
    struct ScheduledShareAction {
        std::string message, subject;
        bool forceChooseShareApp = false;
        bool doShareAppIcon = false;
    };

    static inline ShareManager* instance = nullptr;

    bool androidObjectsReady = false;
    bool isShareScheduled = false;
    ScheduledShareAction scheduledShareAction;

    void SharePrompt(const std::string& message, const std::string& subject, bool forceChooseShareApp,
                     bool shareAppIcon);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Share(const ScheduledShareAction& action);
};
