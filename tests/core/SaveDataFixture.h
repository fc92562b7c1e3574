// A game start for save-data tests: a runtime, a preference store in a fresh directory, the vehicle
// and collectable managers with chosen content, then the save-data manager, woken in that order.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace save_test {

// The row under `key` in the store file at `path` as SQL shows it ("type|quoted value"), read
// straight from the file; "<missing>" when there is none.
inline std::string RawRow(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || '|' || quote(value) FROM prefs WHERE key = ?1", -1, &row, nullptr);
    sqlite3_bind_text(row, 1, key, -1, SQLITE_STATIC);
    std::string text = "<missing>";
    if (sqlite3_step(row) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    sqlite3_finalize(row);
    sqlite3_close(db);
    return text;
}

// The key the fixture records were written with.
inline constexpr const char* kKey = "Kq7#mZ2!pX9&vR";

struct Content {
    size_t bikes = 5;
    size_t riders = 2;
    std::vector<int> statGroupIds = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    size_t collectables = 40;
};

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ =
            std::filesystem::temp_directory_path() / fmt::format("drivora-save-{}-{}", getpid(), ++counter);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        storePath_ = (dir_ / "prefs.sqlite").string();
        engine::Log::SetQuiet(true);
        engine::Log::SetCaptureSink(
            [](engine::Log::Level, std::string_view line, void* user) {
                static_cast<std::vector<std::string>*>(user)->emplace_back(line);
            },
            &lines_);
        OpenStore();
    }
    void TearDown() override {
        runtime_.reset();
        engine::PreferenceStore::Install(nullptr);
        engine::Log::SetCaptureSink(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
    }

    void OpenStore() { engine::PreferenceStore::Install(engine::PreferenceStore::Open(storePath_)); }
    engine::PreferenceStore& store() { return engine::PreferenceStore::Get(); }

    // Starts (or restarts) the game with `content`; the save-data manager wakes last.
    SaveDataManager& Start(const Content& content = {}, std::string key = kKey) {
        runtime_.reset();
        runtime_.emplace();
        engine::Runtime::AwakeBatch batch;
        auto* vehicles = engine::GameObject::Create("VehicleManager")->AddComponent<VehicleManager>();
        vehicles->bikes.resize(content.bikes);
        vehicles->riders.resize(content.riders);
        for (int group : content.statGroupIds) vehicles->statUpgradeData.push_back({.groupId = group});
        auto* collectables =
            engine::GameObject::Create("CollectableManager")->AddComponent<CollectableManager>();
        for (size_t i = 0; i < content.collectables; ++i) {
            collectables->collectables.push_back({.id = static_cast<int>(i)});
        }
        auto* save = engine::GameObject::Create("SaveDataManager")->AddComponent<SaveDataManager>();
        save->EncryptionKey = std::move(key);
        manager_ = save;
        return *save;
    }

    bool Logged(std::string_view part) const {
        for (const auto& line : lines_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path dir_;
    std::string storePath_;
    std::vector<std::string> lines_;
    std::optional<engine::Runtime> runtime_;
    SaveDataManager* manager_ = nullptr;
};

}  // namespace save_test
