// The analytics SDK with its crash reporter and installations id, as the game uses them. Answers come
// through callbacks, on whatever thread the SDK likes: callers hand them to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

class AnalyticsService {
public:
    // The readiness check's answers, by their numbers.
    enum class DependencyStatus {
        Available = 0,
        UnavailableDisabled = 1,
        UnavailableInvalid = 2,
        UnavailableMissing = 3,
        UnavailablePermission = 4,
        UnavailableUpdateRequired = 5,
        UnavailableUpdating = 6,
        UnavailableOther = 7,
    };
    struct InstallationId {
        bool serviceMissing = false;  // the installations service is not there at all
        std::string id;               // empty with `error` set when it failed
        std::string error;
    };

    virtual ~AnalyticsService() = default;

    virtual void SetVerboseLogging(bool verbose) = 0;
    // May throw when the check cannot even start.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) = 0;
    virtual void GetInstallationId(std::function<void(InstallationId)> answer) = 0;

    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;

    // ---- the crash reporter
    virtual void CrashLog(const std::string& message) = 0;
    virtual void CrashRecordException(const std::string& what) = 0;
    virtual void CrashSetCustomKey(const std::string& name, const std::string& value) = 0;
    virtual void CrashSetUserId(const std::string& userId) = 0;
    virtual void SetCrashCollectionEnabled(bool enabled) = 0;

    static AnalyticsService& Get();
    static void Install(AnalyticsService* service);
};

}  // namespace engine
