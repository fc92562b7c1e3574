// The game's single doorway to the maker's native device plug-in: screen metrics, the safe area,
// memory figures, the boot clock, the API level, installed packages, haptics, toasts, local
// notifications and the app's settings page. Every call names the plug-in's class and method and
// passes its arguments in the plug-in's order (engine::NativePlugin); without the plug-in each call
// does nothing and answers the empty value.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/device/NativePlugin.h"
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"

class VanticCore : public engine::Component {
public:
    static inline bool isPluginInterfaceReady = false;
    static inline bool isJNISetup = false;
    static inline engine::NativeObject activity;
    static inline engine::NativeObject context;
    // Class names that were found; empty when the class is missing.
    static inline std::string appInfo, localNotifications, systemInfo, toasts, vibration;

    // ---- set-up (every operation runs it first)
    static void SetupJavaNativeInterfaceIfNotSetup();
    static bool AttachCurrentThread(int& result);
    static void DetachCurrentThread();
    // A skipped call (no class) answers the type's empty value, as does a result of another type.
    static void CallStatic(const std::string& className, const char* methodName,
                           std::span<const engine::NativeValue> args = {});
    template <typename T>
    static T CallStatic(const std::string& className, const char* methodName,
                        std::span<const engine::NativeValue> args = {});

    // ---- haptics: strength 0..1 maps to the plug-in's levels 1..4 and amplitudes 1..255
    static void DoHapticFeedback(float strength, bool overrideSystemSettings);
    static void DoVibration(int64_t milliseconds, float strength);
    static void StopVibration();
    static int HapticLevel(float strength);
    static int VibrationAmplitude(float strength);

    // ---- app and system
    static int64_t GetAppInstallTimestamp();
    // Installed packages starting with searchString, each followed by a comma.
    static std::string GetPackageList(const std::string& searchString);
    static int64_t GetMillisecondsSinceBoot();
    static int GetAndroidAPILevel();
    static bool DeviceHasNotch();
    // Four integers from the plug-in, else the engine's own safe area.
    static engine::Rect GetScreenSafeArea(bool avoidNavigationBar);
    static int GetScreenWidth();
    static int GetScreenHeight();
    static void OpenSettingsApp();
    static int GetDensity();
    static float GetXDPI();
    static float GetYDPI();
    static int64_t GetUsedMemory();
    static int64_t GetTotalMemory();
    static int64_t GetMaxMemory();
    static int64_t GetFreeMemory();

    // ---- toasts and local notifications
    static void DisplayToastMessage(const std::string& toastMessage, int secondsToShowToast);
    static void CancelToastMessage();
    static void CreateNotificationGroup(const std::string& groupId, const std::string& groupName);
    static void CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                          const std::string& channelName,
                                          const std::string& channelDescription, bool showOnStatusBar,
                                          bool playSound, bool showHeadsUp);
    static void SendNotification(int notificationId, const std::string& channelId,
                                 const std::string& messageTitle, const std::string& messageBody,
                                 int sendAfterSeconds, const std::string& smallIconName,
                                 const std::string& largeIconName, bool dismissAfterTapped);
    static void CancelNotification(int notificationId);
    static std::string GetLaunchIntentExtras();

    // Forgets the set-up (tests).
    static void ResetForTests();

protected:
    void Awake() override;
};
