/*
 * Forwards calls to static methods of Java helper classes through the native plug-in. Setup
 * attaches the thread, fetches the activity and context and looks up the helper classes; the
 * results are shared by the wrappers below. Each wrapper packs its arguments and goes through one
 * of two CallStatic forms, which skip the call when setup has failed or the class was not found.
 * Value calls then return zero, false or empty, so callers cannot tell such a result from a real
 * one.
 */
#include "services/VanticCore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"

using engine::NativePlugin;
using engine::NativeValue;

namespace {

// Rounded with halves to even, clamped to 1..max; values below 2 become 1.
int RoundedLevel(float value, int max) {
    const float rounded = std::nearbyint(value);
    // Written as a negated comparison so that NaN also yields 1; a plain "less than 2" test would
    // let it through to the integer cast.
    if (!(rounded >= 2)) return 1;
    return static_cast<int>(std::min(rounded, static_cast<float>(max)));
}

// An empty name marks a class that was not found. CallStatic skips it, so one missing helper
// disables only its own methods.
std::string FoundClass(const char* name) {
    const std::string full = std::string("com.vantic.vanticcore.") + name;
    return NativePlugin::Get().FindClass(full) ? full : std::string();
}

}  // namespace

void VanticCore::Awake() {
    // The flag also guards against duplicates: a second component finds it set and destroys
    // itself. The other methods do not depend on it.
    if (isPluginInterfaceReady) {
        engine::Destroy(this);
        return;
    }
    isPluginInterfaceReady = true;
    SetupJavaNativeInterfaceIfNotSetup();
}

void VanticCore::SetupJavaNativeInterfaceIfNotSetup() {
    // Repeated calls cost nothing after a success. A failed attach leaves the flag false, so the
    // next wrapper call tries again.
    if (isJNISetup) return;
    int result = 0;
    if (!AttachCurrentThread(result)) {
        engine::Log::Error(
            "Failed to setup the VanticCore JNI! Could not attach current thread to Java VM ({})", result);
        return;
    }
    NativePlugin& plugin = NativePlugin::Get();
    activity = plugin.CurrentActivity();
    context = plugin.ApplicationContext();
    appInfo = FoundClass("AppInfo");
    localNotifications = FoundClass("LocalNotifications");
    systemInfo = FoundClass("SystemInfo");
    toasts = FoundClass("Toasts");
    vibration = FoundClass("Vibration");
    // Set last, once the shared values are filled in. It is also set when some classes were not
    // found; their empty names handle that.
    isJNISetup = true;
}

bool VanticCore::AttachCurrentThread(int& result) {
    result = NativePlugin::Get().AttachCurrentThread();
    // Only negative codes count as failure; result passes the code back for the caller's log.
    return result >= 0;
}

void VanticCore::DetachCurrentThread() {
    NativePlugin::Get().DetachCurrentThread();
}

void VanticCore::CallStatic(const std::string& className, const char* methodName,
                            std::span<const NativeValue> args) {
    SetupJavaNativeInterfaceIfNotSetup();
    // className refers to the cached name itself, so a setup that ran on the line above has
    // already filled it in when it is tested here.
    if (!isJNISetup || className.empty()) return;
    NativePlugin::Get().CallStatic(className, methodName, args);
}

template <typename T>
T VanticCore::CallStatic(const std::string& className, const char* methodName,
                         std::span<const NativeValue> args) {
    SetupJavaNativeInterfaceIfNotSetup();
    if (!isJNISetup || className.empty()) return T{};
    const NativeValue answer = NativePlugin::Get().CallStatic(className, methodName, args);
    // An answer of another type than T gives the default value instead of throwing, so T has to
    // match the Java method's return type exactly: an int32_t answer read as int64_t comes back as
    // 0.
    const T* value = std::get_if<T>(&answer);
    return value ? *value : T{};
}

// The template's body is in this source file, so other files can only link against the result
// types listed here; a new type needs its own line.
template bool VanticCore::CallStatic<bool>(const std::string&, const char*, std::span<const NativeValue>);
template int32_t VanticCore::CallStatic<int32_t>(const std::string&, const char*,
                                                 std::span<const NativeValue>);
template int64_t VanticCore::CallStatic<int64_t>(const std::string&, const char*,
                                                 std::span<const NativeValue>);
template float VanticCore::CallStatic<float>(const std::string&, const char*, std::span<const NativeValue>);
template std::string VanticCore::CallStatic<std::string>(const std::string&, const char*,
                                                         std::span<const NativeValue>);
template std::vector<int32_t> VanticCore::CallStatic<std::vector<int32_t>>(const std::string&, const char*,
                                                                           std::span<const NativeValue>);

// ---- haptics

int VanticCore::HapticLevel(float strength) {
    // Gives levels 1 to 4: strength 0.5 becomes 2, 0.625 gives 2.5 and rounds to the even 2, 0.875
    // gives 3.5 and rounds to 4. Strength 0 still gives level 1.
    return RoundedLevel(strength * 4.0f, 4);
}

int VanticCore::VibrationAmplitude(float strength) {
    // Stays within 1 to 255, the range Android accepts for an explicit amplitude: 0.5 gives 127.5
    // and rounds to 128, and 0 still gives 1.
    return RoundedLevel(strength * 255.0f, 255);
}

void VanticCore::DoHapticFeedback(float strength, bool overrideSystemSettings) {
    // Needed although CallStatic runs the setup as well: the array below copies activity and
    // context, and a setup that came later would leave empty values in it. The other wrappers that
    // pass either of them do the same.
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 4> args{activity, context, int32_t(HapticLevel(strength)),
                                          overrideSystemSettings};
    CallStatic(vibration, "DoHapticFeedback", args);
}

void VanticCore::DoVibration(int64_t milliseconds, float strength) {
    SetupJavaNativeInterfaceIfNotSetup();
    // The duration stays a 64-bit value while the amplitude is passed as 32-bit; the argument
    // types are part of what the Java side receives.
    const std::array<NativeValue, 3> args{context, milliseconds, int32_t(VibrationAmplitude(strength))};
    CallStatic(vibration, "DoVibrate", args);
}

void VanticCore::StopVibration() {
    SetupJavaNativeInterfaceIfNotSetup();
    CallStatic(vibration, "StopVibrate");
}

// ---- app and system

int64_t VanticCore::GetAppInstallTimestamp() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 1> args{context};
    return CallStatic<int64_t>(appInfo, "GetInstallTimestamp", args);
}

std::string VanticCore::GetPackageList(const std::string& searchString) {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 2> args{context, searchString};
    return CallStatic<std::string>(appInfo, "GetPackageList", args);
}

// SecureTimeManager stores this value in seconds and compares it across sessions. It restarts with
// the device, and 0 also stands for an unreachable bridge.
int64_t VanticCore::GetMillisecondsSinceBoot() {
    SetupJavaNativeInterfaceIfNotSetup();
    return CallStatic<int64_t>(systemInfo, "GetMillisecondsSinceBoot");
}

// Returns 0 when the level cannot be read, which compares as a very old system: ScreenshotManager
// then picks the write permission.
int VanticCore::GetAndroidAPILevel() {
    SetupJavaNativeInterfaceIfNotSetup();
    return CallStatic<int32_t>(systemInfo, "GetAPILevel");
}

bool VanticCore::DeviceHasNotch() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 2> args{activity, context};
    return CallStatic<bool>(systemInfo, "HasNotchCutout", args);
}

engine::Rect VanticCore::GetScreenSafeArea(bool avoidNavigationBar) {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 3> args{activity, context, avoidNavigationBar};
    const auto zone = CallStatic<std::vector<int32_t>>(systemInfo, "GetSafeZone", args);
    // A failed call yields an empty list, so this one size check covers both failure and a
    // malformed answer; the engine's own safe area is used then.
    if (zone.size() != 4) return engine::Screen::safeArea();
    return {float(zone[0]), float(zone[1]), float(zone[2]), float(zone[3])};
}

int VanticCore::GetScreenWidth() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 2> args{activity, context};
    return CallStatic<int32_t>(systemInfo, "GetWidth", args);
}

int VanticCore::GetScreenHeight() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 2> args{activity, context};
    return CallStatic<int32_t>(systemInfo, "GetHeight", args);
}

void VanticCore::OpenSettingsApp() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 2> args{activity, context};
    CallStatic(systemInfo, "OpenSettingsApp", args);
}

int VanticCore::GetDensity() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 1> args{context};
    return CallStatic<int32_t>(systemInfo, "GetDensity", args);
}

float VanticCore::GetXDPI() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 1> args{context};
    return CallStatic<float>(systemInfo, "GetXDPI", args);
}

float VanticCore::GetYDPI() {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 1> args{context};
    return CallStatic<float>(systemInfo, "GetYDPI", args);
}

// No setup is needed first here, as no activity or context is copied into arguments; the one
// inside CallStatic fills in the class name in time. The other memory queries and
// CancelToastMessage rely on this too.
int64_t VanticCore::GetUsedMemory() {
    return CallStatic<int64_t>(systemInfo, "GetUsedMemory");
}

int64_t VanticCore::GetTotalMemory() {
    return CallStatic<int64_t>(systemInfo, "GetTotalMemory");
}

int64_t VanticCore::GetMaxMemory() {
    return CallStatic<int64_t>(systemInfo, "GetMaxMemory");
}

int64_t VanticCore::GetFreeMemory() {
    return CallStatic<int64_t>(systemInfo, "GetFreeMemory");
}

// ---- toasts and local notifications

void VanticCore::DisplayToastMessage(const std::string& toastMessage, int secondsToShowToast) {
    SetupJavaNativeInterfaceIfNotSetup();
    const std::array<NativeValue, 3> args{context, toastMessage, int32_t(secondsToShowToast)};
    CallStatic(toasts, "Show", args);
}

void VanticCore::CancelToastMessage() {
    CallStatic(toasts, "Hide");
}

void VanticCore::CreateNotificationGroup(const std::string& groupId, const std::string& groupName) {
    SetupJavaNativeInterfaceIfNotSetup();
    // Android expects a group to exist before a channel names it, so groups are to be created
    // ahead of their channels.
    const std::array<NativeValue, 3> args{context, groupId, groupName};
    CallStatic(localNotifications, "CreateNotificationGroup", args);
}

void VanticCore::CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                           const std::string& channelName,
                                           const std::string& channelDescription, bool showOnStatusBar,
                                           bool playSound, bool showHeadsUp) {
    SetupJavaNativeInterfaceIfNotSetup();
    // The three switches at the end are plain booleans in the order status bar, sound, heads-up;
    // swapping two would still compile and only change the behaviour.
    const std::array<NativeValue, 8> args{context,     channelId,          groupId,
                                          channelName, channelDescription, showOnStatusBar,
                                          playSound,   showHeadsUp};
    CallStatic(localNotifications, "CreateNotificationChannel", args);
}

void VanticCore::SendNotification(int notificationId, const std::string& channelId,
                                  const std::string& messageTitle, const std::string& messageBody,
                                  int sendAfterSeconds, const std::string& smallIconName,
                                  const std::string& largeIconName, bool dismissAfterTapped) {
    SetupJavaNativeInterfaceIfNotSetup();
    // Context comes before activity here and in CancelNotification, the reverse of the haptic and
    // screen calls. Any order compiles, so keep it in step with the Java method. From Android 8
    // on, the channel must exist before a notification can appear on it.
    const std::array<NativeValue, 10> args{
        context,       activity,          int32_t(notificationId),   channelId,
        messageTitle,  messageBody,       int32_t(sendAfterSeconds), smallIconName,
        largeIconName, dismissAfterTapped};
    CallStatic(localNotifications, "SendNotification", args);
}

void VanticCore::CancelNotification(int notificationId) {
    SetupJavaNativeInterfaceIfNotSetup();
    // The id has to be the one given to SendNotification, as it is all that identifies the
    // notification here.
    const std::array<NativeValue, 3> args{context, activity, int32_t(notificationId)};
    CallStatic(localNotifications, "CancelNotification", args);
}

std::string VanticCore::GetLaunchIntentExtras() {
    SetupJavaNativeInterfaceIfNotSetup();
    // Takes the activity and not the context, because the launch intent belongs to the activity.
    const std::array<NativeValue, 1> args{activity};
    return CallStatic<std::string>(localNotifications, "GetLaunchIntentExtras", args);
}

// Clears both flags along with the cached values, so the next wrapper call runs the whole setup
// again and a new component is accepted by Awake. The thread stays attached.
void VanticCore::ResetForTests() {
    isPluginInterfaceReady = false;
    isJNISetup = false;
    activity = context = {};
    appInfo = localNotifications = systemInfo = toasts = vibration = {};
}
