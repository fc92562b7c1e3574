/*
 * Answers whether the device seems to have a network, from a setting or from the local interfaces.
 * Current asks Mode first: "reachable" and "none" decide by themselves, and "auto" leads to
 * ReadLocalState, whose result is cached for a second. No host is contacted, so a positive answer
 * means a usable interface, not a working connection to the internet.
 */
#include "platform/net/InternetReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkSettings.h"

namespace engine {
namespace {

// An interface entry may have no address at all. IPv6 link-local addresses do not count, since an
// interface can have one without any network beyond its own link; any IPv4 address does.
bool HasUsableAddress(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) return true;
    if (address->sa_family != AF_INET6) return false;
    const auto* six = reinterpret_cast<const sockaddr_in6*>(address);
    return !IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr);
}

// The interface list changes rarely; reading it once a second keeps per-frame queries cheap.
struct LocalStateCache {
    std::mutex mutex;
    std::chrono::steady_clock::time_point readAt{};
    NetworkReachability value = NetworkReachability::NotReachable;
    bool valid = false;
};

}  // namespace

InternetReachability::Setting InternetReachability::ParseSetting(std::string_view text) {
    const std::string lower = Format::ToLowerInvariant(text);
    if (lower == "reachable") return Setting::Reachable;
    if (lower == "none") return Setting::None;
    // An empty value means auto and gives no warning.
    if (lower != "auto" && !lower.empty()) {
        // The setting is parsed again on every query, so the flag limits the warning to one per
        // run.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            Log::Warning("Setting {}: '{}' is none of auto, reachable, none; using auto.",
                         NetworkSettings::ReachabilityName, text);
        }
    }
    return Setting::Auto;
}

InternetReachability::Setting InternetReachability::Mode() {
    return ParseSetting(Settings::GetString(NetworkSettings::ReachabilityName, "auto"));
}

NetworkReachability InternetReachability::Current() {
    switch (Mode()) {
        case Setting::Reachable:
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        case Setting::None:
            return NetworkReachability::NotReachable;
        case Setting::Auto:
            break;
    }
    static LocalStateCache cache;
    std::lock_guard lock(cache.mutex);
    const auto now = std::chrono::steady_clock::now();
    // A list read at 10.0 s still serves a query at 10.8 s and is read again at 11.2 s. The lock
    // is held during the read, so threads that ask together share one result.
    if (!cache.valid || now - cache.readAt > std::chrono::seconds(1)) {
        cache.value = ReadLocalState();
        cache.readAt = now;
        cache.valid = true;
    }
    return cache.value;
}

// One interface that meets all four conditions is enough; an empty list is not reachable.
NetworkReachability InternetReachability::FromInterfaces(std::span<const Interface> interfaces) {
    for (const Interface& candidate : interfaces) {
        if (candidate.up && candidate.running && !candidate.loopback && candidate.hasAddress) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability InternetReachability::ReadLocalState() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability result = NetworkReachability::NotReachable;
    // getifaddrs gives an entry per address, so an interface can appear several times. Each is
    // judged alone, and the loop stops at the first usable one without returning, so that the list
    // is still freed below.
    for (const ifaddrs* entry = list; entry && result == NetworkReachability::NotReachable;
         entry = entry->ifa_next) {
        const Interface one{(entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_RUNNING) != 0,
                            (entry->ifa_flags & IFF_LOOPBACK) != 0, HasUsableAddress(entry->ifa_addr)};
        result = FromInterfaces(std::span(&one, 1));
    }
    freeifaddrs(list);
    return result;
}

}  // namespace engine
