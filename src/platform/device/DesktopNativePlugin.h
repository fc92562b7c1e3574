// The desktop's equivalents of the native plug-in: haptics and vibration as controller rumble,
// toasts in the overlay, density from the screen's dpi, the safe area, the boot clock, memory figures
// of this process and machine, local notifications kept in a list, and, from settings, the API level,
// the installed packages, the launch extras and a malformed safe area. With "device.plugin_missing"
// set, no class is found and every call answers nothing, as on a build shipped without the plug-in.
#pragma once

#include <vector>

#include "platform/device/NativePlugin.h"

namespace engine {

class DesktopNativePlugin : public NativePlugin {
public:
    // Settings read at every call, so a test or settings.json can change them while the game runs.
    static constexpr std::string_view PluginMissingName = "device.plugin_missing";
    static constexpr std::string_view AttachResultName = "device.attach_result";  // < 0 fails
    static constexpr std::string_view ApiLevelName = "device.api_level";          // 33
    // Comma-separated package identifiers installed on the "device".
    static constexpr std::string_view InstalledPackagesName = "device.installed_packages";
    static constexpr std::string_view LaunchExtrasName = "device.launch_extras";
    // "x,y,width,height" in pixels; any other count of integers is answered as given (malformed).
    static constexpr std::string_view SafeAreaName = "device.safe_area";
    // Seconds since 1970 UTC; 0: when the data directory was last written.
    static constexpr std::string_view InstallTimestampName = "device.install_timestamp";

    struct Notification {
        int32_t id = 0;
        std::string channelId, title, body;
        int32_t sendAfterSeconds = 0;
    };

    int AttachCurrentThread() override;
    void DetachCurrentThread() override {}
    bool FindClass(std::string_view className) override;
    NativeObject CurrentActivity() override { return {"activity"}; }
    NativeObject ApplicationContext() override { return {"context"}; }
    NativeValue CallStatic(std::string_view className, std::string_view method,
                           std::span<const NativeValue> args) override;

    const std::vector<Notification>& scheduledNotifications() const { return notifications_; }

private:
    NativeValue Vibration(std::string_view method, std::span<const NativeValue> args);
    NativeValue AppInfo(std::string_view method, std::span<const NativeValue> args);
    NativeValue SystemInfo(std::string_view method);
    NativeValue Toasts(std::string_view method, std::span<const NativeValue> args);
    NativeValue LocalNotifications(std::string_view method, std::span<const NativeValue> args);

    std::vector<Notification> notifications_;
    int toast_ = 0;
};

}  // namespace engine
