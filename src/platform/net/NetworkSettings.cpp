/*
 * Registers fallback values for the network's settings and reads the settings back from the
 * Settings store. No value is cached here: each getter looks its name up again on every call, so
 * it returns what the store holds at that moment. RegisterDefaults has to run before the getters
 * if they are to find these fallbacks.
 */
#include "platform/net/NetworkSettings.h"

#include "platform/engine/Settings.h"

namespace engine {

void NetworkSettings::RegisterDefaults() {
    // Reserved names that never resolve: a build without its real hosts stays offline.
    Settings::SetDefault(PrimaryPromotionHostName, "promo.vantic.invalid");
    Settings::SetDefault(SecondaryPromotionHostName, "promo2.vantic.invalid");
    Settings::SetDefault(TimeServiceHostName, "time.vantic.invalid");
    Settings::SetDefault(ExtraCaFileName, "");
    Settings::SetDefault(ReachabilityName, "auto");
    Settings::SetDefault(TimeServiceKeyName, "r4Vq8LmZ2t");
    // Registered as text like the other defaults; GetBool gives Debug() its boolean.
    Settings::SetDefault(DebugName, "false");
}

std::string NetworkSettings::PrimaryPromotionHost() {
    return Settings::GetString(PrimaryPromotionHostName);
}

std::string NetworkSettings::SecondaryPromotionHost() {
    return Settings::GetString(SecondaryPromotionHostName);
}

std::string NetworkSettings::TimeServiceHost() {
    return Settings::GetString(TimeServiceHostName);
}

std::string NetworkSettings::ExtraCaFile() {
    return Settings::GetString(ExtraCaFileName);
}

std::string NetworkSettings::TimeServiceKey() {
    return Settings::GetString(TimeServiceKeyName);
}

bool NetworkSettings::Debug() {
    return Settings::GetBool(DebugName);
}

}  // namespace engine
