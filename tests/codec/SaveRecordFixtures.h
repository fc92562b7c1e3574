// The stored records written by .NET's BinaryFormatter (tests/codec/fixtures/save-records.json): for
// each, the record's fields, its exact serialised graph, the key and the text kept in the store.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/Base64.h"
#include "platform/codec/Json.h"

namespace testing_fixtures {

struct SaveRecordCase {
    std::string name;
    std::string record;  // "SettingsStore" or "AnalyticsStore"
    std::string library;
    std::vector<uint8_t> graph;
    std::string key;
    std::string storedText;
    nlohmann::ordered_json fields;
};

inline std::string SourceDir() {
    const char* dir = std::getenv("DRIVORA_SOURCE_DIR");
    return dir ? dir : ".";
}

inline std::vector<SaveRecordCase> LoadSaveRecordCases() {
    const std::string path = SourceDir() + "/tests/codec/fixtures/save-records.json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const auto document = engine::Json::ParseOrdered(text.str());
    if (!document) return {};
    std::vector<SaveRecordCase> cases;
    for (const auto& entry : (*document)["cases"]) {
        SaveRecordCase item;
        item.name = entry["name"];
        item.record = entry["record"];
        item.library = entry["library"];
        item.graph = engine::Base64::Decode(entry["nrbf_base64"].get<std::string>()).value();
        item.key = entry["encryption_key"];
        item.storedText = entry["stored_text"];
        item.fields = entry["fields"];
        cases.push_back(std::move(item));
    }
    return cases;
}

}  // namespace testing_fixtures
