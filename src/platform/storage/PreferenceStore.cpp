#include "platform/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// Stored in the `type` column, so that a value reads back with the type it was set with.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };

// Another process (the save inspector, say) may hold the file briefly; wait this long for it.
constexpr int kBusyTimeoutMs = 100;

std::unique_ptr<PreferenceStore>& Installed() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

bool IsInUse(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {}

PreferenceStore::~PreferenceStore() {
    Disconnect();
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(std::string path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::move(path)));
    int code = SQLITE_OK;
    if (store->Connect(false, code)) return store;

    const std::string reason = store->lastError_;
    store->openError_ = reason;
    if (IsInUse(code)) {
        // Held by another process: the file is fine, so it is left alone.
        Log::Error(
            "Preference store {} cannot be opened: {}. It is in use elsewhere; preferences are kept in "
            "memory only for this run",
            store->path_, reason);
        return store;
    }
    std::error_code missing;
    const bool existed = std::filesystem::exists(store->path_, missing);
    const std::string movedTo = existed ? store->MoveAside() : std::string();
    if (store->Connect(false, code)) {
        if (existed) {
            Log::Error(
                "Preference store {} cannot be opened or is corrupt: {}. It was moved aside to {} and an "
                "empty store was started",
                store->path_, reason, movedTo);
        }
        store->lastError_ = reason;
        return store;
    }
    Log::Error("Preference store {} cannot be opened: {}. Preferences are kept in memory only for this run",
               store->path_, existed ? reason : store->lastError_);
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenReadOnly(const std::string& path, std::string& error) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(path));
    int code = SQLITE_OK;
    if (store->Connect(true, code)) return store;
    error = store->lastError_;
    return nullptr;
}

PreferenceStore& PreferenceStore::Get() {
    auto& store = Installed();
    if (!store) store = Open(DefaultPath());
    return *store;
}

void PreferenceStore::Install(std::unique_ptr<PreferenceStore> store) {
    Installed() = std::move(store);
}

std::string PreferenceStore::DefaultPath() {
    return Application::persistentDataPath() + "/prefs.sqlite";
}

// ---- connection -----------------------------------------------------------------------------

bool PreferenceStore::Connect(bool readOnly, int& code) {
    Disconnect();
    readOnly_ = readOnly;
    lastError_.clear();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    code = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    bool ok = code == SQLITE_OK;
    if (ok) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Small pages keep each commit's log write small; the page size only applies to a new file.
        ok = (readOnly || (Exec("PRAGMA page_size=1024") && Exec("PRAGMA journal_mode=WAL") &&
                           Exec("PRAGMA synchronous=NORMAL") &&
                           Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                                "type INTEGER NOT NULL, value) WITHOUT ROWID"))) &&
             LoadTable() &&
             (readOnly ||
              (Prepare("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", upsert_) &&
               Prepare("DELETE FROM prefs WHERE key = ?1", deleteOne_) &&
               Prepare("DELETE FROM prefs", deleteAll_)));
        if (!ok) code = lastError_.empty() ? sqlite3_extended_errcode(db_) : SQLITE_CORRUPT;
    }
    if (!ok) {
        if (lastError_.empty())
            lastError_ = db_ && code != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        Disconnect();
        values_.clear();
    }
    return ok;
}

void PreferenceStore::Disconnect() {
    for (sqlite3_stmt** statement : {&upsert_, &deleteOne_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PreferenceStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PreferenceStore::Prepare(const char* sql, sqlite3_stmt*& statement) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK;
}

bool PreferenceStore::LoadTable() {
    sqlite3_stmt* check = nullptr;
    if (!Prepare("PRAGMA quick_check", check)) return false;
    const bool stepped = sqlite3_step(check) == SQLITE_ROW;
    const auto* verdict = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    const std::string result = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (result != "ok") {
        if (stepped) lastError_ = "the integrity check failed: " + result;
        return false;
    }

    sqlite3_stmt* select = nullptr;
    if (!Prepare("SELECT key, type, value FROM prefs", select)) return false;
    values_.clear();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int kind = sqlite3_column_int(select, 1);
        const int storage = sqlite3_column_type(select, 2);
        if (kind == kInt && storage == SQLITE_INTEGER) {
            values_[key] = static_cast<int32_t>(sqlite3_column_int64(select, 2));
        } else if (kind == kFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            values_[key] = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (kind == kText && storage == SQLITE_TEXT) {
            values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                       static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        } else {
            Log::Warning("Preference store {}: key '{}' holds an unreadable value and is skipped", path_,
                         key);
        }
    }
    sqlite3_finalize(select);
    return step == SQLITE_DONE;
}

std::string PreferenceStore::MoveAside() {
    namespace fs = std::filesystem;
    const DateTime now = Clock::Get().UtcNow();
    const std::string stem = fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", path_, now.year,
                                         now.month, now.day, now.hour, now.minute, now.second);
    std::string aside = stem;
    std::error_code error;
    for (int attempt = 2; fs::exists(aside, error); ++attempt) aside = fmt::format("{}-{}", stem, attempt);
    fs::rename(path_, aside, error);
    if (error) return fmt::format("nowhere ({})", error.message());
    // The log belongs to the damaged file and goes with it; the shared-memory index is rebuilt.
    fs::rename(path_ + "-wal", aside + "-wal", error);
    fs::remove(path_ + "-shm", error);
    return aside;
}

// ---- reading --------------------------------------------------------------------------------

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const auto* value = std::get_if<int32_t>(&found->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const auto* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    const auto* value = found == values_.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// ---- changing -------------------------------------------------------------------------------

bool PreferenceStore::SetInt(std::string_view key, int32_t value) {
    return Change(key, value);
}
bool PreferenceStore::SetFloat(std::string_view key, float value) {
    return Change(key, value);
}
bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Change(key, std::string(value));
}

bool PreferenceStore::Change(std::string_view key, StoredValue value) {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    return WriteKey(key);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
    return WriteKey(key);
}

bool PreferenceStore::DeleteAll() {
    values_.clear();
    unwritten_.clear();
    clearUnwritten_ = true;
    if (!isPersistent()) return Fail("clear", "");
    const int step = sqlite3_step(deleteAll_);
    sqlite3_reset(deleteAll_);
    if (step != SQLITE_DONE) return Fail("clear", "");
    clearUnwritten_ = false;
    return true;
}

bool PreferenceStore::WriteKey(std::string_view key) {
    if (!isPersistent()) {
        unwritten_.emplace(key);
        return Fail("write", key);
    }
    const auto found = values_.find(key);
    sqlite3_stmt* statement = found == values_.end() ? deleteOne_ : upsert_;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (found != values_.end()) {
        const StoredValue& value = found->second;
        sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
        if (const auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int(statement, 3, *i);
        if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(statement, 3, *f);
        if (const auto* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        }
    }
    const int step = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (step != SQLITE_DONE) {
        unwritten_.emplace(key);
        return Fail("write", key);
    }
    if (!unwritten_.empty()) {
        const auto pending = unwritten_.find(key);
        if (pending != unwritten_.end()) unwritten_.erase(pending);
    }
    return true;
}

bool PreferenceStore::Save() {
    if (!isPersistent()) return Fail("save", "");
    bool ok = true;
    if (clearUnwritten_) {
        const int step = sqlite3_step(deleteAll_);
        sqlite3_reset(deleteAll_);
        ok = step == SQLITE_DONE;
        if (ok) clearUnwritten_ = false;
    }
    const std::vector<std::string> pending(unwritten_.begin(), unwritten_.end());
    for (const std::string& key : pending) ok = WriteKey(key) && ok;
    if (!ok) return false;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK) {
        return Fail("save", "");
    }
    return true;
}

bool PreferenceStore::Fail(std::string_view action, std::string_view key) {
    if (!db_) {
        lastError_ = "the store file is not open";
    } else if (readOnly_) {
        lastError_ = "the store was opened for reading only";
    } else {
        lastError_ = sqlite3_errmsg(db_);
    }
    const std::string what = key.empty() ? std::string() : fmt::format(" '{}'", key);
    Log::Error("Preference store {}: could not {}{}: {}. Values stay in memory and are written again on Save",
               path_, action, what, lastError_);
    return false;
}

}  // namespace engine
