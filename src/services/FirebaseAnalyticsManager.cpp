#include "services/FirebaseAnalyticsManager.h"

void FirebaseAnalyticsManager::LogEvent(const std::string& /*eventCategory*/,
                                        const std::string& /*eventLabel*/,
                                        const std::string& /*eventValue*/) {}

void FirebaseAnalyticsManager::LogScreen(const std::string& /*screenName*/) {}
