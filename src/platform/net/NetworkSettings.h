// The network's settings, by name. The hosts are bare "name[:port]" texts: callers build their
// addresses as "https://" + host + path. Hosts, the extra certificate authority and the time-service
// key can be changed per machine (settings.json or DRIVORA_NET_* variables); the dev server prints the
// lines that point the game at itself.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class NetworkSettings {
public:
    static constexpr std::string_view PrimaryPromotionHostName = "net.promo_primary_host";
    static constexpr std::string_view SecondaryPromotionHostName = "net.promo_secondary_host";
    static constexpr std::string_view TimeServiceHostName = "net.time_host";
    // A PEM file of certificate authorities trusted in addition to the system's.
    static constexpr std::string_view ExtraCaFileName = "net.ca_file";
    // "auto" (the machine's own network state), "reachable" or "none".
    static constexpr std::string_view ReachabilityName = "net.reachability";
    // The 10-character text shared with the time service; a secret: never logged.
    static constexpr std::string_view TimeServiceKeyName = "net.time_key";
    static constexpr std::string_view DebugName = "net.debug";

    // Registers the defaults (idempotent); the network layer does this when it starts.
    static void RegisterDefaults();

    static std::string PrimaryPromotionHost();
    static std::string SecondaryPromotionHost();
    static std::string TimeServiceHost();
    static std::string ExtraCaFile();
    static std::string TimeServiceKey();
    static bool Debug();
};

}  // namespace engine
