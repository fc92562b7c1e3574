// Configuration: named settings with defaults in code, overridden by settings.json in the data
// directory and then by environment variables (DRIVORA_ + the name in upper case, dots and dashes
// as underscores: "ads.test_mode" -> DRIVORA_ADS_TEST_MODE).
// Secrets (keys, tokens) are settings too, never literals in game logic, and are never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Settings {
public:
    // Registers a setting's default (the value used when neither the file nor the environment sets
    // it). Registering again replaces the default.
    static void SetDefault(std::string_view name, std::string value);

    static std::string GetString(std::string_view name, std::string_view fallback = {});
    static int GetInt(std::string_view name, int fallback = 0);
    static float GetFloat(std::string_view name, float fallback = 0);
    static bool GetBool(std::string_view name, bool fallback = false);
    static std::optional<std::string> Find(std::string_view name);

    // Every setting whose value does not come from its default (an override, the environment for a
    // known name, settings.json), with that value, by name.
    static std::vector<std::pair<std::string, std::string>> NonDefaults();

    // Reads settings.json from the data directory (again). A missing file is fine; a broken one is
    // logged and ignored, so a typo never stops the game.
    static void Reload();
    // Tests set values directly; they win over file and environment until ResetForTests.
    static void Override(std::string_view name, std::string value);
    static void ResetForTests();

    static std::string EnvironmentName(std::string_view name);
};

}  // namespace engine
