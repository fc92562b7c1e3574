// The game's only door to analytics events, user properties and crash-reporter logs. Every name and
// value is normalised on the way (FixFormatting), every call passes the readiness gate (calls made
// before the SDKs are ready are sent after, in order), and in debug mode names reserved by the SDK
// are refused.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/sdk/AnalyticsService.h"

class FirebaseAnalyticsManager : public engine::Component {
public:
    enum class FormatType : int32_t {
        EventName = 0,
        EventParameterName = 1,
        EventParameterValue = 2,
        UserPropertyName = 3,
        UserPropertyValue = 4,
    };

    // ---- events; the three-part forms send the category as the event with one (label, value)
    static void LogEvent(const std::string& eventName);
    // Obsolete: sends nothing and says so.
    static void LogEvent(const std::string& eventCategory, const std::string& eventValue);
    static void LogEvent(const std::string& eventCategory,
                         const std::vector<engine::AnalyticsParameter>& parameters);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                         const std::string& eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, int eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, float eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, int64_t eventValue);
    static void LogScreen(const std::string& screenName);

    // ---- crash reporter (unformatted)
    static void LogError(const std::string& errorMessage);
    static void LogException(const std::exception& exception);

    // ---- the player
    static void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
    static void SetUserId(const std::string& userId);
    static void SetAnalyticsEnabled(bool wantEnabled);
    static void SetCrashlyticsEnabled(bool wantEnabled);

    // ---- rules
    // Only in debug mode: a name the SDK keeps for itself (logged, true).
    static bool IsReserved(const std::string& name);
    // Spaces and brackets to "_", lower case, "." to "_" for names, cut to the type's length.
    static std::string FixFormatting(const std::string& input, FormatType type);
    static size_t MaxLength(FormatType type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void LogNumberEvent(const std::string& eventCategory, const std::string& eventLabel,
                               engine::AnalyticsParameter parameter);

    engine::Notification<>::ListenerId readyListener_ = 0;
};
