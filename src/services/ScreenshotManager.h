// Photographs a rectangle of the screen with a decorative overlay shown, stores it as
// "SharePhoto_<server time>.png" in the data directory, registers it with the gallery and opens the
// share sheet with a ready-made message. The storage permission is asked for as on a phone, with its
// answers granted, denied and denied for good.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sequence.h"
#include "platform/sdk/PermissionService.h"

class ScreenshotManager : public engine::Component {
public:
    static inline ScreenshotManager* Instance = nullptr;

    // ---- scene data: shown only while the picture is taken, so it is part of the photo
    engine::Handle<engine::GameObject> screenshotOverlay;
    // The maker's page of the game, followed by "/launch/" and the package identifier.
    std::string launchLinkBase = "https://vantic.invalid";

    // ---- the last request, replayed after a permission grant
    int lastAttemptedX = 0, lastAttemptedY = 0, lastAttemptedWidth = 0, lastAttemptedHeight = 0;
    bool lastAttemptedShare = false;
    // The file the last capture wrote (empty until one did).
    std::string lastSavedPath;

    // x, y from the screen's top-left corner, in pixels.
    void CaptureScreenshot(int x, int y, int width, int height, bool share);
    void OnWritePermissionAllowed();
    void ShareCapturedScreenshot(const std::string& imagePath, const std::string& shareMessage,
                                 const std::string& shareSubject);

    // The permission asked for on this API level.
    static std::string StoragePermission(int apiLevel);
    std::string ShareMessage() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RequestPermission();
    void OnPermissionAnswer(engine::PermissionService::Answer answer);
    engine::Sequence RetakeNextFrame();
    engine::Sequence Capture(int x, int y, int width, int height, bool share);
    void ShowOverlay(bool shown);
};
