/*
 * Fills one SceneContent from the JSON documents of a content folder. Load hands the application
 * identity to the engine, then passes the same struct through the tuning, map and sound readers,
 * which overwrite its defaults or append to its lists. Problems are logged rather than thrown to
 * the caller, so a bad document still yields a usable struct. Tuning goes through a reader that
 * remembers each path asked for, so its report of leftover keys has to come after the last read.
 * The map list is topped up to four entries at the end, because map ids are positions in that
 * list.
 */
#include "scene/SceneContent.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/codec/Json.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {

using nlohmann::json;

// The document in content/<name>, or an empty object (logged) when it cannot be read.
json ReadDocument(const std::string& directory, const char* name) {
    auto document = engine::Json::ReadFile(directory + "/" + name);
    if (!document) {
        engine::Log::Error("Scene content: {}", document.error());
        // With an empty object the callers need no failure path of their own: their lookups find
        // nothing and they fall back as they do for a missing key.
        return json::object();
    }
    // Moves the parsed tree out of the result instead of copying it.
    return std::move(*document);
}

// Reads `key` of `object` into `value` when it is there with the right type; otherwise logs and keeps
// the default.
template <typename T>
void ReadValue(const json& object, const char* file, const char* key, T& value) {
    // On a value that is not an object, find gives end() instead of throwing, so a document of the
    // wrong shape is treated like a missing key.
    const auto found = object.find(key);
    if (found == object.end()) {
        engine::Log::Warning("Scene content: {} has no \"{}\"; using {}.", file, key, json(value).dump());
        return;
    }
    try {
        // A failing conversion throws before the assignment, so the default is still in place when
        // the handler prints it. Numbers convert among themselves without an error: 20.7 read into
        // an int becomes 20, while a string throws.
        value = found->get<T>();
    } catch (const json::exception& error) {
        engine::Log::Error("Scene content: {} \"{}\" is malformed ({}); using {}.", file, key, error.what(),
                           json(value).dump());
    }
}

// Returns a reference into `document`, or to one shared empty object when the section is absent or
// not an object. That object is static because a reference to a local one would dangle. The result
// must not outlive `document`.
const json& Section(const json& document, const char* name) {
    static const json empty = json::object();
    const auto found = document.find(name);
    return found != document.end() && found->is_object() ? *found : empty;
}

// Anything but an array of exactly three gives the zero vector: [1, 2] reads as zero. An element
// that is not a number throws instead, as in [1, 2, "x"], and ReadMaps then treats the whole entry
// as malformed.
engine::Vector3 ReadVector(const json& value) {
    if (!value.is_array() || value.size() != 3) return engine::Vector3::zero;
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

// The tuning document, read section by section; what was read is remembered so that keys nobody
// reads (a typo, a value left behind by a change) are reported instead of silently ignored.
class TuningReader {
public:
    explicit TuningReader(json document) : document_(std::move(document)) {}

    template <typename T>
    void Read(const char* section, const char* key, T& value) {
        // Recorded before the lookup, as "GameManager/mapSize" for example, so a key whose value
        // is malformed is not reported a second time as unread.
        read_.push_back(std::string(section) + "/" + key);
        // The joined label is a temporary, but it lives until the call returns, so the pointer
        // from c_str() stays valid while ReadValue uses it.
        ReadValue(Section(document_, section), ("tuning.json " + std::string(section)).c_str(), key, value);
    }
    // Marks a key as known without reading it, for keys that other code takes from the document.
    void ReadElsewhere(const char* section, const char* key) {
        read_.push_back(std::string(section) + "/" + key);
    }
    // Hands out a whole section for the caller to parse. The bare section name is recorded, which
    // exempts everything inside it from the unread report. An absent section comes back as a null
    // value, and the reference is good only while this reader lives.
    const json& Take(const char* section) {
        read_.push_back(section);
        const auto found = document_.find(section);
        static const json none;
        return found != document_.end() ? *found : none;
    }
    void WarnAboutUnread() const {
        for (const auto& [section, value] : document_.items()) {
            // A bare name is on the list only after Take. Sections read key by key are not matched
            // here and have their entries checked one by one below.
            if (section == "version" || Known(section)) continue;
            if (!value.is_object()) {
                engine::Log::Warning("Scene content: tuning.json \"{}\" is read by nothing.", section);
                continue;
            }
            for (const auto& entry : value.items()) {
                // The match is exact and includes case: "mapsize" under GameManager gives
                // "GameManager/mapsize", which differs from the recorded "GameManager/mapSize" and
                // is reported.
                if (!Known(section + "/" + entry.key()))
                    engine::Log::Warning("Scene content: tuning.json {} \"{}\" is read by nothing.", section,
                                         entry.key());
            }
        }
    }

private:
    bool Known(const std::string& path) const {
        return std::find(read_.begin(), read_.end(), path) != read_.end();
    }

    json document_;
    std::vector<std::string> read_;
};

void ReadRenderLimits(SceneContent& content, const json& list) {
    if (!list.is_array()) {
        // Null is what Take returns for an absent section, which simply means no layer has its own
        // limit, so it is not logged.
        if (!list.is_null())
            engine::Log::Error("Scene content: tuning.json LimitRenderDistance is not a list.");
        return;
    }
    for (const json& entry : list) {
        try {
            // LayerName is required and at() throws without it. RenderDistance may be left out and
            // is then 200, but a value of the wrong type throws too. The entry is complete before
            // it is appended, so a bad one adds nothing and the loop goes on with the next.
            content.renderLimits.push_back(
                {entry.at("LayerName").get<std::string>(), entry.value("RenderDistance", 200.0f)});
        } catch (const json::exception& error) {
            engine::Log::Error("Scene content: tuning.json LimitRenderDistance entry {} is malformed ({}).",
                               content.renderLimits.size(), error.what());
        }
    }
}

void ReadTuning(SceneContent& content, const std::string& directory) {
    TuningReader tuning(ReadDocument(directory, "tuning.json"));
    tuning.Read("GameManager", "mapSize", content.mapSize);
    tuning.Read("GameManager", "MaxInterstitialWaitTime", content.maxInterstitialWaitTime);
    tuning.Read("GameManager", "AlwaysAskControlSelection", content.alwaysAskControlSelection);
    tuning.Read("GameManager", "AskControlSelectionFirstLaunch", content.askControlSelectionFirstLaunch);
    tuning.Read("GameManager", "IsAndroidTVBuild", content.isAndroidTVBuild);
    tuning.Read("CashManager", "rewardTimeInSeconds", content.rewardTimeInSeconds);
    tuning.Read("FuelManager", "MaxFuel", content.maxFuel);
    tuning.Read("MapSelectionManager", "map1RequiredStuntJumps", content.map1RequiredStuntJumps);
    tuning.Read("MapSelectionManager", "map1RequiredStarsAndTrophies", content.map1RequiredStarsAndTrophies);
    tuning.Read("MapSelectionManager", "map1RequiredBikes", content.map1RequiredBikes);
    tuning.Read("Camera", "farClipPlane", content.cameraFarClipPlane);
    ReadRenderLimits(content, tuning.Take("LimitRenderDistance"));
    // The playable bike's parts read their own keys (SceneBikeParts.cpp).
    for (const char* key : {"minBikePower", "maxBikePower", "minShiftPower", "maxShiftPower", "minBrakePower",
                            "maxBrakePower", "minTurn", "maxTurn", "minStiffness", "maxStiffness",
                            "minBackwardSpeed", "maxBackwardSpeed", "minForwardSpeed", "maxForwardSpeed"}) {
        tuning.ReadElsewhere("MinMaxBikeSettings", key);
    }
    for (const char* key : {"MaxMarks", "groundOffset", "minDistance"})
        tuning.ReadElsewhere("SkidMarks", key);
    // Has to stay last: a key read or marked after this call would be reported as unread.
    tuning.WarnAboutUnread();
}

void ReadMaps(SceneContent& content, const std::string& directory) {
    const json document = ReadDocument(directory, "maps.json");
    const auto list = document.find("maps");
    if (list != document.end() && list->is_array()) {
        for (const json& entry : *list) {
            try {
                SceneContent::MapInfo map;
                // The id is the position in the list, not a value from the file, so reordering
                // maps.json renumbers the maps.
                map.id = static_cast<int>(content.maps.size());
                map.name = entry.at("name").get<std::string>();
                map.root = entry.at("root").get<std::string>();
                // A map with its own spawn point is never marked as a city, even if the entry also
                // has a "city" key. Both "position" and "euler" must be present, or at() throws.
                if (const auto spawn = entry.find("spawn"); spawn != entry.end()) {
                    map.spawnPosition = ReadVector(spawn->at("position"));
                    map.spawnEuler = ReadVector(spawn->at("euler"));
                } else {
                    // The contains() test must come first, since operator[] on a const json
                    // requires the key to exist.
                    map.hasCity = entry.contains("city") && entry["city"].is_string();
                }
                content.maps.push_back(std::move(map));
            } catch (const json::exception& error) {
                engine::Log::Error("Scene content: maps.json entry {} is malformed ({}).",
                                   content.maps.size(), error.what());
                // Stops instead of skipping: the next good entry would otherwise slide into the id
                // of the bad one. The ids left open are filled below.
                break;
            }
        }
    }
    // The game flow needs a root and a spawn point for every map id 0 to 3.
    static const char* const fallbackRoots[] = {"Map_Townscape", "Map_Ruvirur", "Map_ComingSoon",
                                                "Map_Garage"};
    static const char* const fallbackNames[] = {"TOWNSCAPE", "RUVIRUR CITY", "COMING SOON", "GARAGE"};
    // With two good entries the size is 2, so ids 2 and 3 are made from the fallback names and
    // roots at those indices. Entries beyond the fourth are kept.
    while (content.maps.size() < 4) {
        const int id = static_cast<int>(content.maps.size());
        engine::Log::Error("Scene content: maps.json lacks map {}; it gets an empty map.", id);
        content.maps.push_back({id, fallbackNames[id], fallbackRoots[id], {}, {}});
    }
}

void ReadSounds(SceneContent& content, const std::string& directory) {
    const json document = ReadDocument(directory, "sounds.json");
    const auto list = document.find("soundList");
    if (list == document.end() || !list->is_array()) {
        engine::Log::Error("Scene content: sounds.json has no \"soundList\"; the game is silent.");
        return;
    }
    // One bad entry ends the list, but the sounds read before it stay. BuildSounds looks sounds up
    // by name, so each one lost here leaves its own slot empty there.
    for (const json& entry : *list) {
        try {
            SceneContent::SoundSource sound;
            sound.name = entry.at("name").get<std::string>();
            const json& source = entry.at("source");
            sound.clip = source.at("clip").get<std::string>();
            // From here on a key may be missing and gets the default given, but a value of the
            // wrong type still throws and ends the list.
            sound.volume = source.value("volume", 1.0f);
            sound.pitch = source.value("pitch", 1.0f);
            sound.loop = source.value("loop", false);
            sound.mixerGroup = source.value("mixerGroup", std::string("Main"));
            content.sounds.push_back(std::move(sound));
        } catch (const json::exception& error) {
            engine::Log::Error("Scene content: sounds.json entry {} is malformed ({}); the list ends there.",
                               content.sounds.size(), error.what());
            return;
        }
    }
}

}  // namespace

std::string SceneContent::Directory() {
    return engine::Settings::GetString("content_dir", DRIVORA_CONTENT_DIR);
}

void SceneContent::ApplyApplicationIdentity(const std::string& contentDirectory) {
    constexpr const char* file = "application.json";
    const json document = ReadDocument(contentDirectory, file);
    engine::Application::Identity identity{"Drivora", "", "", ""};
    ReadValue(document, file, "productName", identity.productName);
    ReadValue(document, file, "companyName", identity.companyName);
    ReadValue(document, file, "packageId", identity.identifier);
    ReadValue(document, file, "gameVersion", identity.version);
    // Runs even when the document could not be read, so the engine gets an identity made of the
    // defaults above.
    engine::Application::SetIdentity(std::move(identity));
}

// The identity goes first because it changes engine state, while the other readers only fill the
// struct. The television flag is settled last with an "or", so false in the tuning document cannot
// switch it off on a television build.
SceneContent SceneContent::Load(const std::string& contentDirectory) {
    SceneContent content;
    content.contentDirectory = contentDirectory;
    ApplyApplicationIdentity(contentDirectory);
    ReadTuning(content, contentDirectory);
    ReadMaps(content, contentDirectory);
    ReadSounds(content, contentDirectory);
    // A television build is a property of the application; the tuning value can force it for testing.
    content.isAndroidTVBuild = content.isAndroidTVBuild || engine::Application::isTVBuild();
    return content;
}
