/*
 * Formats analytics calls and passes them to the SDK once it is ready. The sending methods ask
 * FirebaseManager::IsFirebaseInitialised first and hand it a closure that repeats the call; on
 * false they return, and the closure may run later from the manager's queue. Event and property
 * methods format their names and drop empty ones before that question, so useless calls take no
 * place in the queue. The component itself adds just the start-up step: when the ready
 * notification comes, it sends the user id and then the app-open event.
 */
#include "services/FirebaseAnalyticsManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "services/FirebaseManager.h"

using engine::AnalyticsParameter;
using engine::AnalyticsService;

namespace {

// Compared with names that have already been formatted, so the entries have to be lower case with
// underscores.
constexpr std::array<std::string_view, 14> ReservedNames = {"app_clear_data",
                                                            "app_uninstall",
                                                            "app_update",
                                                            "error",
                                                            "first_open",
                                                            "first_visit",
                                                            "in_app_purchase",
                                                            "notification_dismiss",
                                                            "notification_foreground",
                                                            "notification_open",
                                                            "notification_receive",
                                                            "os_update",
                                                            "session_start",
                                                            "user_engagement"};

// The SDK's own parameter of a screen view.
constexpr const char* ScreenNameParameter = "screen_name";

// Cut to at most `length` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t length) {
    // The byte at the cut position is the first one to be lost. While it is a UTF-8 continuation
    // byte, the cut moves back: "abc" plus a two-byte letter, cut to 4, would split the letter, so
    // the result is "abc" with 3 bytes.
    if (text.size() <= length) return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text.resize(length);
    return text;
}

}  // namespace

void FirebaseAnalyticsManager::Awake() {
    readyListener_ = FirebaseManager::OnFirebaseInitialised.Add([this] {
        // Removes itself first, so the start-up step runs once. The manager waits a frame before
        // it drains its queue, so the user id and the app-open event go out ahead of the queued
        // calls.
        FirebaseManager::OnFirebaseInitialised.Remove(readyListener_);
        readyListener_ = 0;
        if (FirebaseManager::instance) SetUserId(FirebaseManager::instance->persistantUserId);
        LogEvent("app_open");
    });
}

void FirebaseAnalyticsManager::OnDestroy() {
    // The listener holds a pointer to this component, so it must not outlive it. Zero means it has
    // already run or was not added.
    if (readyListener_) FirebaseManager::OnFirebaseInitialised.Remove(readyListener_);
}

size_t FirebaseAnalyticsManager::MaxLength(FormatType type) {
    switch (type) {
        case FormatType::EventName:
        case FormatType::EventParameterName:
            return 40;
        case FormatType::EventParameterValue:
            return 100;
        case FormatType::UserPropertyName:
            return 24;
        case FormatType::UserPropertyValue:
            return 36;
    }
    // Reached only by a value outside the enum, which gets the shortest limit in use.
    return 24;
}

// As an event name, "Level Up (Hard) 1.5" becomes "level_up__hard__1_5"; as a value it keeps the
// dot and ends in "1.5". Neighbouring replacements are not merged, hence the double underscores.
// The limit counts bytes and is applied last.
std::string FirebaseAnalyticsManager::FixFormatting(const std::string& input, FormatType type) {
    if (input.empty()) return {};
    std::string text = engine::Format::ToLowerInvariant(engine::Format::ReplaceAll(input, " ", "_"));
    std::replace(text.begin(), text.end(), '(', '_');
    std::replace(text.begin(), text.end(), ')', '_');
    if (type != FormatType::EventParameterValue && type != FormatType::UserPropertyValue)
        std::replace(text.begin(), text.end(), '.', '_');
    return CutUtf8(std::move(text), MaxLength(type));
}

bool FirebaseAnalyticsManager::IsReserved(const std::string& name) {
    const bool checking = FirebaseManager::instance && FirebaseManager::instance->debugMode;
    // Outside debug mode nothing is refused and the name goes on to the SDK.
    if (!checking) return false;
    if (std::find(ReservedNames.begin(), ReservedNames.end(), name) == ReservedNames.end()) return false;
    engine::Log::Error("{} is reserved for internal use and cannot be used as an event name!", name);
    return true;
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventName) {
    const std::string name = FixFormatting(eventName, FormatType::EventName);
    if (name.empty()) return;
    // The closure keeps a copy of the unformatted text, because the caller's string may be gone
    // when it runs. Running it enters this method again from the top, so formatting and the
    // reserved check are then done for the real send.
    if (!FirebaseManager::IsFirebaseInitialised([eventName] { LogEvent(eventName); })) return;
    if (IsReserved(name)) return;
    AnalyticsService::Get().LogEvent(name, {});
}

void FirebaseAnalyticsManager::LogEvent(const std::string& /*eventCategory*/,
                                        const std::string& /*eventValue*/) {
    engine::Log::Error(
        "Obsolete! Firebase event logging requires an event category, an event name within category and a "
        "value within the event name!");
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory,
                                        const std::vector<AnalyticsParameter>& parameters) {
    // Only the category is formatted here. The parameters go to the SDK as the caller built them,
    // without lower-casing or cutting.
    const std::string name = FixFormatting(eventCategory, FormatType::EventName);
    if (name.empty()) return;
    if (!FirebaseManager::IsFirebaseInitialised(
            [eventCategory, parameters] { LogEvent(eventCategory, parameters); }))
        return;
    if (IsReserved(name)) return;
    AnalyticsService::Get().LogEvent(name, parameters);
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        const std::string& eventValue) {
    const std::string name = FixFormatting(eventCategory, FormatType::EventName);
    const std::string label = FixFormatting(eventLabel, FormatType::EventParameterName);
    const std::string value = FixFormatting(eventValue, FormatType::EventParameterValue);
    // One empty part discards the whole event, so it is not sent with a missing label or value.
    if (name.empty() || label.empty() || value.empty()) return;
    if (!FirebaseManager::IsFirebaseInitialised(
            [eventCategory, eventLabel, eventValue] { LogEvent(eventCategory, eventLabel, eventValue); }))
        return;
    if (IsReserved(name)) return;
    AnalyticsService::Get().LogEvent(name, {{label, value}});
}

// Shared end of the int, float and int64_t overloads. They pass a parameter that holds the number
// but has an empty name; the name is filled in here from the label, and the number needs no
// formatting.
void FirebaseAnalyticsManager::LogNumberEvent(const std::string& eventCategory, const std::string& eventLabel,
                                              AnalyticsParameter parameter) {
    const std::string name = FixFormatting(eventCategory, FormatType::EventName);
    parameter.name = FixFormatting(eventLabel, FormatType::EventParameterName);
    if (name.empty() || parameter.name.empty()) return;
    if (!FirebaseManager::IsFirebaseInitialised(
            [eventCategory, eventLabel, parameter] { LogNumberEvent(eventCategory, eventLabel, parameter); }))
        return;
    if (IsReserved(name)) return;
    AnalyticsService::Get().LogEvent(name, {parameter});
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        int eventValue) {
    // Widened to int64_t, so both integer overloads send the same parameter type.
    LogNumberEvent(eventCategory, eventLabel, {{}, int64_t{eventValue}});
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        float eventValue) {
    LogNumberEvent(eventCategory, eventLabel, {{}, double{eventValue}});
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        int64_t eventValue) {
    LogNumberEvent(eventCategory, eventLabel, {{}, eventValue});
}

void FirebaseAnalyticsManager::LogScreen(const std::string& screenName) {
    // The screen name travels as a parameter value but is formatted as an event name: "Shop.Main"
    // becomes "shop_main", and the limit is 40 bytes rather than 100.
    const std::string name = FixFormatting(screenName, FormatType::EventName);
    if (name.empty()) return;
    if (!FirebaseManager::IsFirebaseInitialised([screenName] { LogScreen(screenName); })) return;
    AnalyticsService::Get().LogEvent("screen_view", {{ScreenNameParameter, name}});
}

void FirebaseAnalyticsManager::LogError(const std::string& errorMessage) {
    if (!FirebaseManager::IsFirebaseInitialised([errorMessage] { LogError(errorMessage); })) return;
    AnalyticsService::Get().CrashLog(errorMessage);
}

void FirebaseAnalyticsManager::LogException(const std::exception& exception) {
    // Copied at once, since the exception and its text may be destroyed before a queued call runs.
    // The closure calls the SDK directly because it has only the text and no exception to pass to
    // this method again.
    const std::string what = exception.what();
    if (!FirebaseManager::IsFirebaseInitialised(
            [what] { AnalyticsService::Get().CrashRecordException(what); }))
        return;
    AnalyticsService::Get().CrashRecordException(what);
}

void FirebaseAnalyticsManager::SetUserProperty(const std::string& propertyName,
                                               const std::string& propertyValue) {
    const std::string name = FixFormatting(propertyName, FormatType::UserPropertyName);
    const std::string value = FixFormatting(propertyValue, FormatType::UserPropertyValue);
    if (name.empty() || value.empty()) return;
    if (!FirebaseManager::IsFirebaseInitialised(
            [propertyName, propertyValue] { SetUserProperty(propertyName, propertyValue); }))
        return;
    if (IsReserved(name)) return;
    AnalyticsService::Get().SetUserProperty(name, value);
    // The same pair also goes to the crash reporter, so crash reports can be matched with the
    // property.
    AnalyticsService::Get().CrashSetCustomKey(name, value);
}

void FirebaseAnalyticsManager::SetUserId(const std::string& userId) {
    if (!FirebaseManager::IsFirebaseInitialised([userId] { SetUserId(userId); })) return;
    if (IsReserved(userId)) return;
    // The id is sent unformatted, because lower-casing or cutting could make two different ids
    // equal. Both services get the same one.
    AnalyticsService::Get().SetUserId(userId);
    AnalyticsService::Get().CrashSetUserId(userId);
}

void FirebaseAnalyticsManager::SetAnalyticsEnabled(bool wantEnabled) {
    // A switch made before readiness waits in the same queue as the events, so calls queued ahead
    // of it still run first.
    if (!FirebaseManager::IsFirebaseInitialised([wantEnabled] { SetAnalyticsEnabled(wantEnabled); })) return;
    AnalyticsService::Get().SetAnalyticsCollectionEnabled(wantEnabled);
}

void FirebaseAnalyticsManager::SetCrashlyticsEnabled(bool wantEnabled) {
    if (!FirebaseManager::IsFirebaseInitialised([wantEnabled] { SetCrashlyticsEnabled(wantEnabled); }))
        return;
    AnalyticsService::Get().SetCrashCollectionEnabled(wantEnabled);
}
