// The desktop's analytics SDK: a sink of JSON lines, "analytics.jsonl" in the data directory, one line
// per event, property, id, switch and crash-reporter call, each written and flushed on its own so the
// events sent at quit survive. The readiness check and the installation id answer as the settings say,
// at once, on the calling thread:
//   sdk.analytics.readiness   available (default), disabled, invalid, missing, permission,
//                             update_required, updating, other, throw (the check cannot start),
//                             never (no answer at all)
//   sdk.analytics.installation_id   ok (default), null (no installations service), failed
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <fstream>
#include <mutex>
#include <string>

#include "platform/sdk/AnalyticsService.h"

namespace engine {

class LocalAnalyticsService : public AnalyticsService {
public:
    static constexpr std::string_view ReadinessName = "sdk.analytics.readiness";
    static constexpr std::string_view InstallationIdName = "sdk.analytics.installation_id";
    static constexpr std::string_view SinkFileName = "analytics.jsonl";

    void SetVerboseLogging(bool verbose) override;
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) override;
    void GetInstallationId(std::function<void(InstallationId)> answer) override;

    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetUserId(const std::string& userId) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;

    void CrashLog(const std::string& message) override;
    void CrashRecordException(const std::string& what) override;
    void CrashSetCustomKey(const std::string& name, const std::string& value) override;
    void CrashSetUserId(const std::string& userId) override;
    void SetCrashCollectionEnabled(bool enabled) override;

    // The sink's path (the data directory of the moment).
    static std::string SinkPath();

private:
    // Appends one line {"kind": kind, ...fields}; reopens the sink when the data directory changed.
    void Write(const std::string& kind, nlohmann::json line);

    std::mutex lock_;
    std::ofstream sink_;
    std::string sinkPath_;
    std::string installationId_;
};

}  // namespace engine
