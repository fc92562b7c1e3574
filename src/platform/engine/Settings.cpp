#include "platform/engine/Settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> defaults;
    std::map<std::string, std::string, std::less<>> file;
    std::map<std::string, std::string, std::less<>> overrides;
    bool fileLoaded = false;
};

State& GetState() {
    static State state;
    return state;
}

void LoadFile(State& state) {
    state.file.clear();
    state.fileLoaded = true;
    const std::string path = Application::persistentDataPath() + "/settings.json";
    std::ifstream in(path);
    if (!in) return;
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Warning("Ignoring '{}': it is not a JSON object of settings.", path);
        return;
    }
    for (const auto& [name, value] : document.items()) {
        if (value.is_string()) {
            state.file[name] = value.get<std::string>();
        } else if (value.is_primitive() && !value.is_null()) {
            state.file[name] = value.dump();
        } else {
            Log::Warning("Ignoring setting '{}' in '{}': values are text, numbers or true/false.", name,
                         path);
        }
    }
}

}  // namespace

std::string Settings::EnvironmentName(std::string_view name) {
    std::string env = "DRIVORA_";
    for (char c : name) {
        env += std::isalnum(static_cast<unsigned char>(c))
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                   : '_';
    }
    return env;
}

void Settings::SetDefault(std::string_view name, std::string value) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.defaults[std::string(name)] = std::move(value);
}

std::optional<std::string> Settings::Find(std::string_view name) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (auto it = state.overrides.find(name); it != state.overrides.end()) return it->second;
    if (const char* env = std::getenv(EnvironmentName(name).c_str())) return std::string(env);
    if (!state.fileLoaded) LoadFile(state);
    if (auto it = state.file.find(name); it != state.file.end()) return it->second;
    if (auto it = state.defaults.find(name); it != state.defaults.end()) return it->second;
    return std::nullopt;
}

std::string Settings::GetString(std::string_view name, std::string_view fallback) {
    auto value = Find(name);
    return value ? *value : std::string(fallback);
}

int Settings::GetInt(std::string_view name, int fallback) {
    auto value = Find(name);
    if (!value) return fallback;
    auto parsed = Format::ParseInt(*value);
    return parsed ? *parsed : fallback;
}

float Settings::GetFloat(std::string_view name, float fallback) {
    auto value = Find(name);
    if (!value) return fallback;
    auto parsed = Format::ParseFloat(*value);
    return parsed ? *parsed : fallback;
}

bool Settings::GetBool(std::string_view name, bool fallback) {
    auto value = Find(name);
    if (!value) return fallback;
    const std::string lower = Format::ToLowerInvariant(*value);
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
    if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
    return fallback;
}

std::vector<std::pair<std::string, std::string>> Settings::NonDefaults() {
    std::set<std::string, std::less<>> names;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        if (!state.fileLoaded) LoadFile(state);
        for (const auto* source : {&state.defaults, &state.file, &state.overrides}) {
            for (const auto& entry : *source) names.insert(entry.first);
        }
    }
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& name : names) {
        std::optional<std::string> value = Find(name);
        std::lock_guard lock(GetState().mutex);
        const auto& defaults = GetState().defaults;
        const auto fallback = defaults.find(name);
        if (value && (fallback == defaults.end() || fallback->second != *value))
            found.emplace_back(name, std::move(*value));
    }
    return found;
}

void Settings::Reload() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    LoadFile(state);
}

void Settings::Override(std::string_view name, std::string value) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overrides[std::string(name)] = std::move(value);
}

void Settings::ResetForTests() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overrides.clear();
    state.file.clear();
    state.fileLoaded = false;
}

}  // namespace engine
