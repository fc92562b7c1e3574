/*
 * Takes a screen photo as a sequence spread over several frames, started only once the storage
 * permission is held. CaptureScreenshot records its arguments first, then either starts the
 * sequence or asks the player. The permission answer returns through the main thread, and a grant
 * replays the recorded request through the same entry point. There is one set of recorded
 * arguments, so a grant replays the latest request. After the pixels are read, the PNG must be
 * written completely before its path is recorded, scanned and optionally shared.
 */
#include "services/ScreenshotManager.h"

#include <fstream>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/Texture2D.h"
#include "platform/sdk/ShareService.h"
#include "services/FirebaseManager.h"
#include "services/SecureTimeManager.h"
#include "services/VanticCore.h"
#include "ui/MessagePopupManager.h"

using engine::PermissionService;

namespace {

// The last API level that asks for the write permission; Android 13, level 33, brought the
// separate permission for reading images.
constexpr int LastWritePermissionApiLevel = 32;

void OpenAppSettings() {
    VanticCore::OpenSettingsApp();
}

}  // namespace

void ScreenshotManager::Awake() {
    if (Instance) {
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void ScreenshotManager::OnDestroy() {
    // A duplicate destroyed by Awake passes through here too; the comparison keeps it from
    // clearing the pointer to the surviving manager.
    if (Instance == this) Instance = nullptr;
}

std::string ScreenshotManager::StoragePermission(int apiLevel) {
    return apiLevel > LastWritePermissionApiLevel ? "android.permission.READ_MEDIA_IMAGES"
                                                  : "android.permission.WRITE_EXTERNAL_STORAGE";
}

// The link is joined as base + "/launch/" + identifier, so launchLinkBase must not end in a slash.
std::string ScreenshotManager::ShareMessage() const {
    return "Check out my bike in " + engine::Application::productName() +
           "!\nBike customisation, upgrades, stunts and tons of collectables to find around the multiple "
           "cities to "
           "explore!\n\nPlay for free - " +
           launchLinkBase + "/launch/" + engine::Application::identifier();
}

// ---- the permission

void ScreenshotManager::CaptureScreenshot(int x, int y, int width, int height, bool share) {
    // Stored before the permission check because the answer comes back later through callbacks
    // that carry no rectangle; OnWritePermissionAllowed reads these fields instead.
    lastAttemptedX = x;
    lastAttemptedY = y;
    lastAttemptedWidth = width;
    lastAttemptedHeight = height;
    lastAttemptedShare = share;
    const std::string permission = StoragePermission(VanticCore::GetAndroidAPILevel());
    if (PermissionService::Get().HasUserAuthorizedPermission(permission)) {
        StartSequence(Capture(x, y, width, height, share));
        return;
    }
    if (MessagePopupManager::Instance)
        MessagePopupManager::Instance->ShowQuestionMessage(
            "STORAGE PERMISSION NEEDED", "APP NEEDS PERMISSION TO WRITE TO DEVICE STORAGE TO SAVE SCREENSHOT",
            [this] { RequestPermission(); }, nullptr, "CONTINUE", "CANCEL");
}

void ScreenshotManager::RequestPermission() {
    const std::string permission = StoragePermission(VanticCore::GetAndroidAPILevel());
    PermissionService::Get().RequestUserPermission(permission, [](PermissionService::Answer answer) {
        // The outer callback captures nothing, and Instance is looked up only when the main-thread
        // task runs, so an answer that arrives after the manager was destroyed is dropped.
        FirebaseManager::RunOnMainThread([answer] {
            if (Instance) Instance->OnPermissionAnswer(answer);
        });
    });
}

void ScreenshotManager::OnPermissionAnswer(PermissionService::Answer answer) {
    MessagePopupManager* popup = MessagePopupManager::Instance;
    switch (answer) {
        case PermissionService::Answer::Granted:
            // The retake goes through CaptureScreenshot again, so the permission is checked a
            // second time instead of being assumed from the answer.
            StartSequence(RetakeNextFrame());
            return;
        case PermissionService::Answer::Denied:
            if (!popup) return;
            // Up to level 32 the player only gets an explanation and can simply try again; above
            // it the popup also offers a way to the app settings.
            if (VanticCore::GetAndroidAPILevel() <= LastWritePermissionApiLevel) {
                popup->ShowMessage(
                    "WRITE PERMISSION DENIED!",
                    "YOU DENIED WRITE PERMISSION SO WE COULDN'T SAVE A VEHICLE PHOTO! ACCEPT THE WRITE "
                    "PERMISSION IF YOU WANT TO SAVE A PHOTO OF YOUR BIKE!");
            } else {
                popup->ShowQuestionMessage(
                    "WRITE PERMISSION DENIED!",
                    "YOU DENIED WRITE PERMISSION SO WE COULDN'T SAVE A VEHICLE PHOTO! ALLOW "
                    "THIS PERMISSION AGAIN VIA THE APP SETTINGS OUTSIDE OF THE APP!",
                    OpenAppSettings, nullptr, "OPEN APP SETTINGS", "CLOSE");
            }
            return;
        case PermissionService::Answer::DeniedAndDontAskAgain:
            if (!popup) return;
            popup->ShowQuestionMessage(
                "WRITE PERMISSION PERMANENTLY DENIED!",
                "YOU'VE BLOCKED US FROM ASKING FOR WRITE PERMISSION AGAIN SO SOME FEATURES MAY BE "
                "UNAVAILABLE! YOU "
                "CAN ALLOW THIS PERMISSION AGAIN VIA THE APP SETTINGS OUTSIDE OF THE APP!",
                OpenAppSettings, nullptr, "OPEN APP SETTINGS", "CLOSE");
            return;
    }
}

engine::Sequence ScreenshotManager::RetakeNextFrame() {
    co_await engine::NextFrame();
    OnWritePermissionAllowed();
}

void ScreenshotManager::OnWritePermissionAllowed() {
    CaptureScreenshot(lastAttemptedX, lastAttemptedY, lastAttemptedWidth, lastAttemptedHeight,
                      lastAttemptedShare);
}

// ---- the capture

void ScreenshotManager::ShowOverlay(bool shown) {
    // The overlay is optional: with none assigned, the photo shows the plain screen.
    if (screenshotOverlay) screenshotOverlay->SetActive(shown);
}

engine::Sequence ScreenshotManager::Capture(int x, int y, int width, int height, bool share) {
    // On a screen 1920 high, a rectangle 400 high that starts 100 below the top gets y = 1920 -
    // 400 - 100 = 1420, the height of its lower edge above the bottom.
    y = engine::Screen::height() - height - y;  // the frame counts from the bottom-left
    ShowOverlay(true);
    co_await engine::NextFrame();
    // Checked before a texture of this size is created. The overlay is already on at this point,
    // so this exit has to switch it off itself.
    if (width <= 0 || height <= 0) {
        engine::Log::Error("Screenshot of an empty rectangle ({} by {}) skipped.", width, height);
        ShowOverlay(false);
        co_return;
    }
    auto texture =
        std::make_unique<engine::Texture2D>(width, height, engine::Texture2D::Format::RGB24, false);
    // The pixels are read once the frame has been drawn, with the overlay in it; an earlier read
    // would miss part of the picture.
    co_await engine::EndOfFrame();
    const bool read = texture->ReadPixels({float(x), float(y), float(width), float(height)}, 0, 0);
    texture->Apply();
    co_await engine::NextFrame();
    // Hidden before the result of the read is looked at, so a failed read does not leave the
    // overlay on the screen.
    ShowOverlay(false);
    if (!read) {
        engine::Log::Error("Screenshot failed: nothing was rendered to read back.");
        co_return;
    }
    const std::vector<uint8_t> png = texture->EncodeToPNG();
    co_await engine::NextFrame();
    // From here on only the encoded bytes are needed, so the texture is released before the file
    // is written.
    texture.reset();
    // The device clock only stands in when there is no SecureTimeManager; an existing one is used
    // even while its time is not ready.
    const int64_t timestamp = SecureTimeManager::instance ? SecureTimeManager::instance->GetTimestamp()
                                                          : engine::Clock::Get().UnixSeconds();
    const std::string path =
        engine::Application::persistentDataPath() + "/SharePhoto_" + std::to_string(timestamp) + ".png";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    // Tested after close, so a failed open, a failed write and a failed final flush all end here.
    if (!file) {
        engine::Log::Error("Could not write the screenshot to {}.", path);
        co_return;
    }
    // Set only after a complete write; a failed capture leaves the previous path in place.
    lastSavedPath = path;
    co_await engine::NextFrame();
    engine::ShareService::Get().ScanMediaFile(path);
    if (share) ShareCapturedScreenshot(path, ShareMessage(), engine::Application::productName());
}

// A share that cannot start is only logged; the saved picture stays on disk.
void ScreenshotManager::ShareCapturedScreenshot(const std::string& imagePath, const std::string& shareMessage,
                                                const std::string& shareSubject) {
    engine::ShareIntent intent;
    intent.type = "image/png";
    intent.subject = shareSubject;
    intent.text = shareMessage;
    intent.streamPath = imagePath;
    intent.useChooser = true;
    intent.chooserTitle = "Share Via";
    if (!engine::ShareService::Get().Share(intent))
        engine::Log::Error("Failed to share the screenshot {}.", imagePath);
}
