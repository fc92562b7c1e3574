/*
 * Serves plug-in calls on the desktop by routing on names. CallStatic first asks FindClass, then
 * strips the package prefix and hands the method to the handler of that class, which compares
 * method names and answers an empty value for one it does not know. Handlers take their arguments
 * by position and exact type. Most answers are computed afresh from settings, the screen or the
 * system; only the open toast and the list of notifications are remembered between calls.
 */
#include "platform/device/DesktopNativePlugin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/device/FileOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/widgets/Overlay.h"

namespace engine {

namespace {

constexpr std::string_view Package = "com.vantic.vanticcore.";

// The stored type must match exactly, with no conversion: an int32_t read as int64_t gives 0, just
// as a missing argument does. Callers therefore cannot tell a wrong argument from a zero or empty
// one.
template <typename T>
T Arg(std::span<const NativeValue> args, size_t index) {
    if (index < args.size())
        if (const T* value = std::get_if<T>(&args[index])) return *value;
    return T{};
}

// Widened before the multiplication, so the product is 64-bit even where long is 32 bits. With
// 4096-byte pages, 256 pages give 1048576 bytes.
int64_t PageBytes(long pages) {
    return static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
}

// The first two numbers in statm are the total and resident sizes, both in pages. If the file
// cannot be read, resident is 0 and so is the answer.
int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return PageBytes(resident);
}

int64_t InstallTimestamp() {
    if (int64_t set = Settings::GetInt(DesktopNativePlugin::InstallTimestampName, 0); set > 0) return set;
    struct stat info {};
    if (stat(Application::persistentDataPath().c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.st_mtime);
}

std::vector<int32_t> SafeZone() {
    const std::string configured = Settings::GetString(DesktopNativePlugin::SafeAreaName);
    if (configured.empty()) {
        const Rect area = Screen::safeArea();
        return {int32_t(std::lround(area.x)), int32_t(std::lround(area.y)), int32_t(std::lround(area.width)),
                int32_t(std::lround(area.height))};
    }
    std::vector<int32_t> values;
    for (const std::string& piece : Format::Split(configured, ',')) {
        const std::optional<int> value = Format::ParseInt(piece);
        // One piece that is no integer discards the whole list, while a wrong number of integers
        // is passed on.
        if (!value) return {};
        values.push_back(*value);
    }
    return values;
}

}  // namespace

int DesktopNativePlugin::AttachCurrentThread() {
    return Settings::GetInt(AttachResultName, 0);
}

bool DesktopNativePlugin::FindClass(std::string_view className) {
    if (Settings::GetBool(PluginMissingName)) return false;
    if (!Format::StartsWith(className, Package)) return false;
    const std::string_view name = className.substr(Package.size());
    // These names must agree with the dispatch in CallStatic.
    return name == "AppInfo" || name == "LocalNotifications" || name == "SystemInfo" || name == "Toasts" ||
           name == "Vibration";
}

NativeValue DesktopNativePlugin::CallStatic(std::string_view className, std::string_view method,
                                            std::span<const NativeValue> args) {
    if (!FindClass(className)) return {};
    const std::string_view name = className.substr(Package.size());
    if (name == "Vibration") return Vibration(method, args);
    if (name == "AppInfo") return AppInfo(method, args);
    if (name == "SystemInfo") return SystemInfo(method);
    if (name == "Toasts") return Toasts(method, args);
    // The remaining name after the tests above. A class added to FindClass but not tested here
    // would end up in this handler.
    return LocalNotifications(method, args);
}

// Phones tick and buzz; desktops rumble the controllers (a no-op when none is connected).
NativeValue DesktopNativePlugin::Vibration(std::string_view method, std::span<const NativeValue> args) {
    if (method == "DoHapticFeedback") {
        // Level 4 is full strength, so 2 gives 0.5.
        const float strength = static_cast<float>(Arg<int32_t>(args, 2)) / 4.0f;
        Input::RumbleController(-1, strength, strength, 0.05f);
    } else if (method == "DoVibrate") {
        // Here 255 is full strength. The duration in argument 1 is divided by 1000, so 250 is
        // passed as 0.25.
        const float strength = static_cast<float>(Arg<int32_t>(args, 2)) / 255.0f;
        Input::RumbleController(-1, strength, strength, static_cast<float>(Arg<int64_t>(args, 1)) / 1000.0f);
    } else if (method == "StopVibrate") {
        Input::RumbleController(-1, 0, 0, 0);
    }
    return {};
}

NativeValue DesktopNativePlugin::AppInfo(std::string_view method, std::span<const NativeValue> args) {
    if (method == "GetInstallTimestamp") return InstallTimestamp();
    if (method != "GetPackageList") return {};
    const std::string search = Arg<std::string>(args, 1);
    std::string list;
    for (const std::string& piece : Format::Split(Settings::GetString(InstalledPackagesName), ',')) {
        const std::string package = Format::Trim(piece);
        // Each package is followed by a comma, including the last: "a.b, a.c" with the search "a."
        // gives "a.b,a.c,".
        if (!package.empty() && Format::StartsWith(package, search)) list += package + ",";
    }
    return list;
}

// The casts decide which NativeValue alternative the caller receives, so changing one changes the
// type of the answer and not just its width.
NativeValue DesktopNativePlugin::SystemInfo(std::string_view method) {
    if (method == "GetMillisecondsSinceBoot")
        return static_cast<int64_t>(Clock::Get().SecondsSinceBoot() * 1000.0);
    if (method == "GetAPILevel") return static_cast<int32_t>(Settings::GetInt(ApiLevelName, 33));
    if (method == "HasNotchCutout") {
        const Rect area = Screen::safeArea();
        // Either dimension being smaller is enough: a safe width of 1880 on a 1920-pixel screen
        // answers true.
        return area.width < float(Screen::width()) || area.height < float(Screen::height());
    }
    if (method == "GetSafeZone") return SafeZone();
    if (method == "GetWidth") return static_cast<int32_t>(Screen::width());
    if (method == "GetHeight") return static_cast<int32_t>(Screen::height());
    // The desktop's "settings page" of the app is the folder holding its settings.json.
    if (method == "OpenSettingsApp") return FileOpener::OpenPath(Application::persistentDataPath());
    if (method == "GetDensity") return static_cast<int32_t>(std::lround(Screen::dpi()));
    if (method == "GetXDPI" || method == "GetYDPI") return Screen::dpi();
    if (method == "GetUsedMemory") return ResidentBytes();
    // Both names answer the machine's physical memory, whereas GetUsedMemory covers this process
    // alone.
    if (method == "GetTotalMemory" || method == "GetMaxMemory") return PageBytes(sysconf(_SC_PHYS_PAGES));
    if (method == "GetFreeMemory") return PageBytes(sysconf(_SC_AVPHYS_PAGES));
    return {};
}

NativeValue DesktopNativePlugin::Toasts(std::string_view method, std::span<const NativeValue> args) {
    if (method == "Show") {
        // Keeps the handle for Hide. A later Show overwrites it, so Hide closes the latest toast,
        // and 0 stands for none.
        toast_ =
            Overlay::Get().ShowToast(Arg<std::string>(args, 1), static_cast<float>(Arg<int32_t>(args, 2)));
    } else if (method == "Hide" && toast_ != 0) {
        Overlay::Get().Close(toast_);
        toast_ = 0;
    }
    return {};
}

NativeValue DesktopNativePlugin::LocalNotifications(std::string_view method,
                                                    std::span<const NativeValue> args) {
    if (method == "SendNotification") {
        // Entries are appended without a check for an equal id, so the same id can be listed more
        // than once.
        notifications_.push_back({Arg<int32_t>(args, 2), Arg<std::string>(args, 3), Arg<std::string>(args, 4),
                                  Arg<std::string>(args, 5), Arg<int32_t>(args, 6)});
    } else if (method == "CancelNotification") {
        const int32_t id = Arg<int32_t>(args, 2);
        // Removes every entry with the id: cancelling 7 in a list of 7, 8, 7 leaves 8.
        std::erase_if(notifications_, [id](const Notification& n) { return n.id == id; });
    } else if (method == "GetLaunchIntentExtras") {
        return Settings::GetString(LaunchExtrasName);
    }
    return {};
}

}  // namespace engine
