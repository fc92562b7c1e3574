// Counts the tracking pings ("/track/SLOT/AD" impressions, "/click/SLOT/AD" clicks) per host, kind,
// catalogue number and advert id. Thread-safe: the server's handlers count from their own threads.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "AdCatalogue.h"

namespace devserver {

class PingLog {
public:
    enum class Kind { Impression, Click };

    // Returns the new count for this key.
    int Count(HostRole host, Kind kind, int catalogue, int adId);
    int CountOf(HostRole host, Kind kind, int catalogue, int adId) const;
    int Total(HostRole host) const;
    // {"primary": {"track": {"1/101": 2}, "click": {...}}, "secondary": {...}}
    std::string ToJson() const;
    void Clear();

private:
    using Key = std::tuple<HostRole, Kind, int, int>;
    mutable std::mutex mutex_;
    std::map<Key, int> counts_;
};

}  // namespace devserver
