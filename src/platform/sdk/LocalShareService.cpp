/*
 * Turns a share into a desktop action, either copying to the clipboard or opening a folder, and
 * confirms it with a toast. A failed action returns false before any toast is shown.
 */
#include "platform/sdk/LocalShareService.h"

#include <filesystem>

#include "platform/device/FileOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"
#include "platform/widgets/Overlay.h"

namespace engine {

namespace {

void Toast(const std::string& text) {
    // Without a runtime the toast is skipped, while the share itself still goes ahead and reports
    // its result.
    if (Runtime::Exists()) Overlay::Get().ShowToast(text, 3);
}

}  // namespace

bool LocalShareService::Share(const ShareIntent& intent) {
    const std::string action = Settings::GetString(ActionName, "open_folder");
    if (action == "copy_path") {
        // The file path wins over the text when an intent carries both.
        const std::string& copied = intent.streamPath.empty() ? intent.text : intent.streamPath;
        if (!FileOpener::CopyToClipboard(copied)) return false;
        Toast(intent.streamPath.empty() ? "Copied to the clipboard" : "Path copied to the clipboard");
        return true;
    }
    // For "/data/shots/a.png" this opens "/data/shots". Any action other than "copy_path" ends up
    // here, including unknown names.
    const std::string folder = intent.streamPath.empty()
                                   ? Application::persistentDataPath()
                                   : std::filesystem::path(intent.streamPath).parent_path().string();
    if (!FileOpener::OpenPath(folder)) return false;
    Toast("Opened the folder of the shared file");
    return true;
}

void LocalShareService::ScanMediaFile(const std::string& /*path*/) {}

using ShareSlot = ServiceSlot<ShareService, LocalShareService>;

ShareService& ShareService::Get() {
    return ShareSlot::Get();
}

void ShareService::Install(ShareService* service) {
    ShareSlot::Install(service);
}

}  // namespace engine
