/*
 * Holds one pending text share and carries it out in Update. SharePrompt fills the single slot and
 * raises a flag; Update lowers the flag and passes the slot to Share, which hands an intent to the
 * platform. Share refuses to run unless Start found the native bridge set up.
 */
#include "services/ShareManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/ShareService.h"
#include "services/VanticCore.h"

void ShareManager::Awake() {
    if (instance) {
        engine::Destroy(this);
        return;
    }
    instance = this;
}

void ShareManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The platform objects a share needs are those the native bridge reaches.
void ShareManager::Start() {
    VanticCore::SetupJavaNativeInterfaceIfNotSetup();
    // Share consults this copy, taken once at start, and not the bridge's own flag.
    androidObjectsReady = VanticCore::isJNISetup;
    if (!androidObjectsReady)
        engine::Log::Error("Failed to get app icon! The native plug-in is not reachable.");
}

void ShareManager::SharePrompt(const std::string& message, const std::string& subject,
                               bool forceChooseShareApp, bool shareAppIcon) {
    scheduledShareAction = {message, subject, forceChooseShareApp, shareAppIcon};
    isShareScheduled = true;
}

void ShareManager::Update() {
    if (!isShareScheduled) return;
    // Lowered before sharing, so each scheduled request runs once, even when the share fails, and
    // a prompt raised during the call stays scheduled for the next frame.
    isShareScheduled = false;
    Share(scheduledShareAction);
}

void ShareManager::Share(const ScheduledShareAction& action) {
    if (!androidObjectsReady) {
        engine::Log::Error("Android native objects were not ready! Share action failed!");
        return;
    }
    // The app-icon variant shares the same text; the desktop has no icon file to attach.
    engine::ShareIntent intent;
    intent.type = "text/plain";
    intent.subject = action.subject;
    intent.text = action.message;
    intent.useChooser = action.forceChooseShareApp;
    intent.chooserTitle = "Share Via";
    if (!engine::ShareService::Get().Share(intent))
        engine::Log::Error("Failed to share! The share could not start.");
}
