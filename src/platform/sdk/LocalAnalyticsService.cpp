/*
 * Stands in for the analytics and crash SDK by appending each call that reports something as one
 * line of JSON to a file in the persistent data folder. Those methods build a small object and
 * pass it to Write, which adds the kind and time and does the file work under a lock. The
 * readiness check and the installation id write nothing: settings choose their outcome, and they
 * answer before returning.
 */
#include "platform/sdk/LocalAnalyticsService.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Format.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"

namespace engine {

namespace {

// The position of a name is the number of its DependencyStatus, so the order must follow the enum:
// "update_required" at index 5 becomes UnavailableUpdateRequired.
constexpr std::array<std::string_view, 8> StatusNames = {
    "available", "disabled", "invalid", "missing", "permission", "update_required", "updating", "other"};

// Starts from an explicit object because the JSON library otherwise guesses between array and
// object from nested braces.
nlohmann::json Field(std::initializer_list<std::pair<const char*, nlohmann::json>> fields) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, value] : fields) object[name] = value;
    return object;
}

}  // namespace

std::string LocalAnalyticsService::SinkPath() {
    return Application::persistentDataPath() + "/" + std::string(SinkFileName);
}

void LocalAnalyticsService::Write(const std::string& kind, nlohmann::json line) {
    line["kind"] = kind;
    line["t"] = Clock::Get().UnixSeconds();
    std::lock_guard guard(lock_);
    const std::string path = SinkPath();
    // The path is compared on each write, so a changed data folder moves the output to a new file.
    // A failed open is tried again at the next write.
    if (path != sinkPath_ || !sink_.is_open()) {
        sink_.close();
        // Closing a stream that was not open sets its fail bit, which is cleared here before
        // opening.
        sink_.clear();
        sink_.open(path, std::ios::app);
        sinkPath_ = path;
    }
    // An indent of -1 keeps the object on one line. The replace handler swaps invalid UTF-8 for a
    // replacement character, where the default would throw into the caller.
    sink_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed line by line, so what was logged is not left in the stream's buffer if the game
    // crashes.
    sink_.flush();
}

void LocalAnalyticsService::SetVerboseLogging(bool verbose) {
    Write("log_level", Field({{"verbose", verbose}}));
}

// "throw" and "never" act out a check that cannot start and one that never answers, which callers
// have to survive. A name not in the table is answered as UnavailableOther.
void LocalAnalyticsService::CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) {
    const std::string outcome = Settings::GetString(ReadinessName, "available");
    if (outcome == "throw") throw std::runtime_error("the dependency check could not start");
    if (outcome == "never") return;
    for (size_t i = 0; i < StatusNames.size(); ++i) {
        if (outcome == StatusNames[i]) return answer(static_cast<DependencyStatus>(i));
    }
    answer(DependencyStatus::UnavailableOther);
}

void LocalAnalyticsService::GetInstallationId(std::function<void(InstallationId)> answer) {
    const std::string outcome = Settings::GetString(InstallationIdName, "ok");
    if (outcome == "null") return answer({true, {}, {}});
    if (outcome == "failed") return answer({false, {}, "the installations service is unavailable"});
    std::lock_guard guard(lock_);
    // Made at the first request that succeeds and kept in memory, so later requests to this object
    // get the same id.
    if (installationId_.empty()) installationId_ = Format::ReplaceAll(Format::NewGuid(), "-", "");
    answer({false, installationId_, {}});
}

void LocalAnalyticsService::LogEvent(const std::string& name,
                                     const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json values = nlohmann::json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        // The visit keeps each value's own type, so an integer 3 is written as 3 and the text "3"
        // in quotes. When a name repeats, the last value stays.
        std::visit([&](const auto& value) { values[parameter.name] = value; }, parameter.value);
    }
    // Parameters sit in an object of their own, so one called "name" or "kind" cannot overwrite
    // the line's fields.
    Write("event", Field({{"name", name}, {"params", values}}));
}

void LocalAnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
    Write("user_property", Field({{"name", name}, {"value", value}}));
}

void LocalAnalyticsService::SetUserId(const std::string& userId) {
    Write("user_id", Field({{"value", userId}}));
}

// Only records the switch: Write does not consult it, so later events are still written.
void LocalAnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
    Write("analytics_enabled", Field({{"value", enabled}}));
}

void LocalAnalyticsService::CrashLog(const std::string& message) {
    Write("crash_log", Field({{"message", message}}));
}

// Uses the same field as CrashLog, so only the kind tells an exception from a log message.
void LocalAnalyticsService::CrashRecordException(const std::string& what) {
    Write("crash_exception", Field({{"message", what}}));
}

void LocalAnalyticsService::CrashSetCustomKey(const std::string& name, const std::string& value) {
    Write("crash_key", Field({{"name", name}, {"value", value}}));
}

void LocalAnalyticsService::CrashSetUserId(const std::string& userId) {
    Write("crash_user_id", Field({{"value", userId}}));
}

void LocalAnalyticsService::SetCrashCollectionEnabled(bool enabled) {
    Write("crash_enabled", Field({{"value", enabled}}));
}

using AnalyticsSlot = ServiceSlot<AnalyticsService, LocalAnalyticsService>;

AnalyticsService& AnalyticsService::Get() {
    return AnalyticsSlot::Get();
}

void AnalyticsService::Install(AnalyticsService* service) {
    AnalyticsSlot::Install(service);
}

}  // namespace engine
