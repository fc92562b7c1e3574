/*
 * Looks up named text settings in four layers: overrides first, then environment variables, the
 * JSON settings file and registered defaults. The first layer that holds the name decides, and the
 * typed getters parse its text, giving the caller's fallback when the name is missing or the text
 * does not parse. The file is read on first need and kept until a reload or reset. One mutex
 * guards the shared maps, and it is not recursive, so code holding it must not call Find.
 */
#include "platform/engine/Settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Walks a document without building it, to find where parsing stops and under which top-level key.
class ParseProbe : public nlohmann::json_sax<nlohmann::json> {
public:
    bool failed = false;
    int errorId = 0;
    size_t position = 0;
    std::string token, topLevelKey;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_, true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, true; }
    bool key(string_t& name) override {
        // Depth 1 is the root object, so for {"a": {"b": 1e999}} the key reported is a, not b.
        if (depth_ == 1) topLevelKey = name;
        return true;
    }
    bool parse_error(std::size_t at, const std::string& last,
                     const nlohmann::detail::exception& error) override {
        failed = true;
        errorId = error.id;
        position = at;
        token = last;
        return false;
    }

private:
    int depth_ = 0;
};

// nlohmann's id for a number too large for a double ("number overflow").
constexpr int kNumberOverflow = 406;
// Out-of-range numbers a file may hold before it is given up on.
constexpr int kMaxOverflows = 64;

// The document in `text`, with every number too large to read replaced by null (each reported with
// its key), so that one bad value does not throw the rest of the file away.
nlohmann::json ParseLeniently(std::string text, const std::string& path) {
    // Each pass finds the first number still too large, swaps it for null and starts over: {"a":
    // 1e999, "b": 2} becomes {"a": null, "b": 2}, which keeps b. Any other error ends the loop and
    // is left to the final parse. After 64 replacements, a 65th such number makes that parse fail
    // and the file is dropped.
    for (int attempt = 0; attempt < kMaxOverflows; ++attempt) {
        ParseProbe probe;
        nlohmann::json::sax_parse(text, &probe, nlohmann::json::input_format_t::json, false);
        if (!probe.failed || probe.errorId != kNumberOverflow) break;
        // Searching backwards from the stop position finds the offending number itself and not an
        // equal text earlier in the file.
        const size_t start = text.rfind(probe.token, probe.position);
        if (probe.token.empty() || start == std::string::npos) break;
        Log::Warning("Ignoring setting '{}' in '{}': the number {} is out of range.", probe.topLevelKey, path,
                     probe.token);
        text.replace(start, probe.token.size(), "null");
    }
    return nlohmann::json::parse(text, nullptr, false);
}

// The caller must hold state.mutex.
void LoadFile(State& state) {
    state.file.clear();
    // Set before anything can fail, so a missing or broken file is not tried again on each lookup.
    state.fileLoaded = true;
    const std::string path = Application::persistentDataPath() + "/settings.json";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    // A file that cannot be read is ignored like a broken one.
    const auto unreadable = [&](std::string_view reason) {
        Log::Warning("Ignoring '{}': it cannot be read ({}).", path, reason);
    };
    // Some platforms open a directory as a stream and fail only on reading, so it is caught first.
    if (std::filesystem::is_directory(path, error)) return unreadable("it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable(std::strerror(errno));
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return unreadable(std::strerror(errno));
    const auto document = ParseLeniently(std::move(text), path);
    if (document.is_discarded() || !document.is_object()) {
        Log::Warning("Ignoring '{}': it is not a JSON object of settings.", path);
        return;
    }
    for (const auto& [name, value] : document.items()) {
        // Text is taken without its JSON quotes, which dump would keep; 5 and true are stored as
        // "5" and "true".
        if (value.is_string()) {
            state.file[name] = value.get<std::string>();
        } else if (value.is_primitive() && !value.is_null()) {
            state.file[name] = value.dump();
        } else if (!value.is_null()) {
            // Null is passed over in silence, because out-of-range numbers arrive as null and were
            // already reported.
            Log::Warning("Ignoring setting '{}' in '{}': values are text, numbers or true/false.", name,
                         path);
        }
    }
}

}  // namespace

std::string Settings::EnvironmentName(std::string_view name) {
    std::string env = "DRIVORA_";
    for (char c : name) {
        // The casts matter: a negative char is undefined behaviour for isalnum and toupper. After
        // the prefix, audio.volume gives AUDIO_VOLUME, and so does audio-volume, so such names
        // share one variable.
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
    // The environment is read afresh on each call, and a hit here returns before the file is
    // loaded.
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
    // Text that does not parse gives the caller's fallback, not the next layer: an override of
    // "abc" hides a valid 5 in the file.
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

// An environment value shows up only for names known to another layer, since variable names cannot
// be turned back into setting names.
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
        // Must run before the lock below is taken, as Find locks the same mutex.
        std::optional<std::string> value = Find(name);
        std::lock_guard lock(GetState().mutex);
        const auto& defaults = GetState().defaults;
        const auto fallback = defaults.find(name);
        // Compared as text: a file value of 1.0 against a default of 1 is listed, and so is a name
        // without a default.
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
    // Makes the next lookup that reaches the file layer read it again; defaults are kept.
    state.fileLoaded = false;
}

}  // namespace engine
