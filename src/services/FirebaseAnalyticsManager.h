// The game's only door to analytics events.
// A placeholder until analytics lands: the operations the game already calls do nothing yet.
#pragma once

#include <string>

class FirebaseAnalyticsManager {
public:
    // The category becomes the event name and (label, value) its single parameter.
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                         const std::string& eventValue);
    // A screen view.
    static void LogScreen(const std::string& screenName);
};
