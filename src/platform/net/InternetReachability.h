// Internet reachability as the engine reports it, chosen by the "net.reachability" setting:
// "reachable" and "none" say so outright (tests and offline play); "auto" looks only at this
// machine's own network interfaces (one that is up and running, not loopback, with an address)
// and never sends anything anywhere. A desktop cannot tell carrier data from a local network, so
// a connected machine reports the local network.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/engine/Application.h"

namespace engine {

class InternetReachability {
public:
    enum class Setting : uint8_t { Auto, Reachable, None };

    struct Interface {
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 address, or an IPv6 one outside fe80::/10
    };

    static NetworkReachability Current();
    static Setting Mode();
    // An unknown text reads as Auto.
    static Setting ParseSetting(std::string_view text);
    static NetworkReachability FromInterfaces(std::span<const Interface> interfaces);

private:
    static NetworkReachability ReadLocalState();
};

}  // namespace engine
