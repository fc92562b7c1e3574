/*
 * Counts pings by host, kind, catalogue and advert in one map. Each method takes the same mutex
 * for its whole run, so handlers can count while another thread reads or clears.
 */
#include "PingLog.h"

#include <nlohmann/json.hpp>

namespace devserver {

int PingLog::Count(HostRole host, Kind kind, int catalogue, int adId) {
    std::lock_guard lock(mutex_);
    // A new key starts at 0, so the first ping returns 1.
    return ++counts_[{host, kind, catalogue, adId}];
}

int PingLog::CountOf(HostRole host, Kind kind, int catalogue, int adId) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find({host, kind, catalogue, adId});
    return it == counts_.end() ? 0 : it->second;
}

// Adds impressions and clicks together.
int PingLog::Total(HostRole host) const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [key, count] : counts_) {
        if (std::get<0>(key) == host) total += count;
    }
    return total;
}

std::string PingLog::ToJson() const {
    std::lock_guard lock(mutex_);
    // Made an object up front so that an empty log gives "{}" rather than "null".
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, count] : counts_) {
        const auto& [host, kind, catalogue, adId] = key;
        const char* hostName = host == HostRole::Primary     ? "primary"
                               : host == HostRole::Secondary ? "secondary"
                                                             : "time";
        // Missing levels are created on the way, as in {"primary":{"track":{"3/7":2}}}.
        out[hostName][kind == Kind::Impression ? "track" : "click"]
           [std::to_string(catalogue) + "/" + std::to_string(adId)] = count;
    }
    return out.dump();
}

void PingLog::Clear() {
    std::lock_guard lock(mutex_);
    counts_.clear();
}

}  // namespace devserver
