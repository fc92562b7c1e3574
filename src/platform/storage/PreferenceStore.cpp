/*
 * Keeps typed preferences in a memory table backed by a SQLite file. Opening loads each row into
 * values_, the getters answer from there, and a set or delete changes memory first and then has
 * WriteKey bring the file's row in line. A key whose write fails is remembered in unwritten_, a
 * failed clear in clearUnwritten_, and Save tries both again. Without an open, writable file, sets
 * and deletes still take effect in memory but answer false. Raw rows are the exception: memory
 * holds only a marker for them, so copying or comparing them needs the file.
 */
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

// A function-local static, so the store is built on first use and its connection is closed when
// the process exits normally.
std::unique_ptr<PreferenceStore>& Installed() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

// Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xFF is 5, SQLITE_BUSY.
bool IsInUse(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// Only what the database itself calls damaged is moved aside; every other failure leaves the file be.
bool IsDamaged(int code) {
    return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {}

PreferenceStore::~PreferenceStore() {
    Disconnect();
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(std::string path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::move(path)));
    std::error_code missing;
    // Asked before Connect, which creates a missing file and would hide whether there was one.
    const bool existed = std::filesystem::exists(store->path_, missing);
    const bool wasEmpty = existed && std::filesystem::file_size(store->path_, missing) == 0 && !missing;
    int code = SQLITE_OK;
    if (store->Connect(false, code)) {
        if (wasEmpty) {
            Log::Warning("Preference store {} was an empty file (0 bytes); it starts with no values",
                         store->path_);
        }
        // SQLite may grant a read-only handle although read-write was asked for. Setting readOnly_
        // makes isPersistent() false, so later changes are not sent to a file that would refuse
        // them.
        if (sqlite3_db_readonly(store->db_, "main") == 1) {
            store->readOnly_ = true;
            Log::Error("Preference store {} can only be read: changes are kept in memory only for this run",
                       store->path_);
        }
        return store;
    }

    // Copied now, because the second Connect below clears lastError_.
    const std::string reason = store->lastError_;
    store->openError_ = reason;
    if (!existed || !IsDamaged(code)) {
        // The file may be perfectly sound (a full disk, an I/O error, no permission, another process
        // holding it): it stays where it is and is tried again at the next launch.
        Log::Error(
            "Preference store {} cannot be opened: {}.{} The file is left as it is; preferences are kept in "
            "memory only for this run",
            store->path_, reason, IsInUse(code) ? " It is in use elsewhere." : "");
        return store;
    }
    // The failed Connect has already closed its handle, so the file is not open here while it is
    // renamed.
    const std::string movedTo = store->MoveAside();
    if (store->Connect(false, code)) {
        Log::Error(
            "Preference store {} is damaged: {}. It was moved aside to {} and an empty store was started",
            store->path_, reason, movedTo);
        // The successful Connect cleared the text; it is put back so the caller can still learn
        // why the store started empty.
        store->lastError_ = reason;
        return store;
    }
    Log::Error(
        "Preference store {} is damaged: {}. It was moved aside to {}, but no new store can be created ({}); "
        "preferences are kept in memory only for this run",
        store->path_, reason, movedTo, store->lastError_);
    // db_ is null here, so the store works from memory only.
    return store;
}

// Any failure, damage included, only fills `error`; MoveAside is never reached from here.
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
    // The previous store is destroyed here and its file closed, so a reference obtained earlier
    // from Get must not be used afterwards.
    Installed() = std::move(store);
}

std::string PreferenceStore::DefaultPath() {
    return Application::persistentDataPath() + "/prefs.sqlite";
}

// ---- connection -----------------------------------------------------------------------------

bool PreferenceStore::Connect(bool readOnly, int& code) {
    // Makes a repeated call start clean, as Open does after moving a damaged file aside.
    Disconnect();
    readOnly_ = readOnly;
    lastError_.clear();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    code = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    bool ok = code == SQLITE_OK;
    // The order of the steps below matters. The page size has to come before WAL mode, in which it
    // can no longer change; the table has to exist before it is loaded or statements are prepared
    // against it. The chain stops at the first failure, so the error left on the handle belongs to
    // that step.
    if (ok) {
        sqlite3_extended_result_codes(db_, 1);
        // Set before the first statement, so the setup and the load already wait for a lock.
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
        // LoadTable fills lastError_ only when the quick check ran and found problems. SQLite
        // reports no error code for that, so it is named SQLITE_CORRUPT here, which makes Open
        // move the file aside.
        if (!ok) code = lastError_.empty() ? sqlite3_extended_errcode(db_) : SQLITE_CORRUPT;
    }
    if (!ok) {
        // The message belongs to the handle, so it is copied before Disconnect. A failed open can
        // still leave a handle that has to be closed.
        if (lastError_.empty())
            lastError_ = db_ && code != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        Disconnect();
        values_.clear();
    }
    return ok;
}

void PreferenceStore::Disconnect() {
    // Finalizing a null statement does nothing, so this also works when Connect stopped halfway
    // through preparing them.
    for (sqlite3_stmt** statement : {&upsert_, &deleteOne_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PreferenceStore::Exec(const char* sql) {
    // No message pointer is passed; the text is read from the handle when it is needed.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PreferenceStore::Prepare(const char* sql, sqlite3_stmt*& statement) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK;
}

// Fills values_ from the file, but only after a quick check has passed. Answering false makes
// Connect drop the connection and whatever was loaded.
bool PreferenceStore::LoadTable() {
    sqlite3_stmt* check = nullptr;
    if (!Prepare("PRAGMA quick_check", check)) return false;
    const bool stepped = sqlite3_step(check) == SQLITE_ROW;
    const auto* verdict = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    // Copied, because finalizing the statement frees the column text.
    const std::string result = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (result != "ok") {
        // When the step itself failed, lastError_ stays empty so that Connect takes SQLite's own
        // code and message.
        if (stepped) lastError_ = "the integrity check failed: " + result;
        return false;
    }

    sqlite3_stmt* select = nullptr;
    if (!Prepare("SELECT key, type, value FROM prefs", select)) return false;
    values_.clear();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        // Built with its byte count, so a key that contains a NUL is not cut short.
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int kind = sqlite3_column_int(select, 1);
        // Read before the value is fetched, since the reported type is undefined once a fetch has
        // converted the column.
        const int storage = sqlite3_column_type(select, 2);
        const int64_t whole = sqlite3_column_int64(select, 2);
        // A row of type 0 holding 2147483648 is one past INT32_MAX; it falls through to RawRow
        // instead of wrapping to a negative number.
        if (kind == kInt && storage == SQLITE_INTEGER && whole >= INT32_MIN && whole <= INT32_MAX) {
            values_[key] = static_cast<int32_t>(whole);
        } else if (kind == kFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number under the float type is accepted too: a stored integer 3 reads as
            // 3.0.
            values_[key] = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (kind == kText && storage == SQLITE_TEXT) {
            values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                       static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        } else {
            // Only a marker: the content stays in the file. HasKey, Keys and TypeOf still see the
            // key, while the typed getters answer their default.
            values_[key] = RawRow{};
            Log::Warning(
                "Preference store {}: key '{}' holds a value in a form this game does not write; it "
                "is kept as it is",
                path_, key);
        }
    }
    sqlite3_finalize(select);
    // Any end other than SQLITE_DONE means the rows stopped early, and a partial table must not
    // pass for the whole store.
    return step == SQLITE_DONE;
}

std::string PreferenceStore::MoveAside() {
    namespace fs = std::filesystem;
    const DateTime now = Clock::Get().UtcNow();
    const std::string stem = fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", path_, now.year,
                                         now.month, now.day, now.hour, now.minute, now.second);
    std::string aside = stem;
    std::error_code error;
    // If the name is taken, the second try ends in "-2", the next in "-3", so an earlier damaged
    // copy is not overwritten.
    for (int attempt = 2; fs::exists(aside, error); ++attempt) aside = fmt::format("{}-{}", stem, attempt);
    fs::rename(path_, aside, error);
    // The file is still in place then, so its log must stay beside it.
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

std::optional<PreferenceStore::ValueType> PreferenceStore::TypeOf(std::string_view key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // In the order of the alternatives in StoredValue, whose index picks the entry. The first
    // three also equal the numbers in the `type` column, so reordering the variant would misread
    // existing files.
    static constexpr ValueType kByIndex[] = {ValueType::Int, ValueType::Float, ValueType::Text,
                                             ValueType::Other};
    return kByIndex[found->second.index()];
}

bool PreferenceStore::InFile(std::string_view key) const {
    // A clear that has not reached the file makes every row there doubtful, so no key counts as
    // matching until it has.
    return db_ != nullptr && !clearUnwritten_ && unwritten_.find(key) == unwritten_.end();
}

bool PreferenceStore::SameValue(std::string_view first, std::string_view second) const {
    const auto a = values_.find(first), b = values_.find(second);
    if (a == values_.end() || b == values_.end()) return false;
    // Two RawRow markers compare equal whatever their rows hold, so as soon as either side is raw
    // the comparison moves to the file.
    const bool raw = std::holds_alternative<RawRow>(a->second) || std::holds_alternative<RawRow>(b->second);
    if (!raw) return a->second == b->second;
    if (!InFile(first) || !InFile(second)) return false;
    sqlite3_stmt* compare = nullptr;
    // IS treats two NULLs as equal, where = would answer NULL and the rows would count as
    // different.
    if (sqlite3_prepare_v2(db_,
                           "SELECT a.type IS b.type AND a.value IS b.value FROM prefs a, prefs b "
                           "WHERE a.key = ?1 AND b.key = ?2",
                           -1, &compare, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_bind_text(compare, 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(compare, 2, second.data(), static_cast<int>(second.size()), SQLITE_STATIC);
    const bool same = sqlite3_step(compare) == SQLITE_ROW && sqlite3_column_int(compare, 0) == 1;
    sqlite3_finalize(compare);
    return same;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    // The hash table has no useful order of its own.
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

// Memory is updated first because WriteKey takes no value: it looks up what values_ holds for the
// key. A failed write therefore leaves the new value readable.
bool PreferenceStore::Change(std::string_view key, StoredValue value) {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    return WriteKey(key);
}

bool PreferenceStore::CopyKey(std::string_view from, std::string_view to) {
    const auto found = values_.find(from);
    if (found == values_.end()) {
        lastError_ = fmt::format("there is no key '{}' to copy", from);
        return false;
    }
    // A copy is passed, because Change moves its argument into the table and `from` must keep its
    // value.
    if (!std::holds_alternative<RawRow>(found->second)) return Change(to, StoredValue(found->second));
    // The value is only in the file in its raw form, so the file copies it.
    if (!isPersistent() || !InFile(from)) return Fail("copy", to);
    sqlite3_stmt* copy = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO prefs (key, type, value) "
                                 "SELECT ?2, type, value FROM prefs WHERE key = ?1",
                                 -1, &copy, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(copy, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(copy, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
        ok = sqlite3_step(copy) == SQLITE_DONE;
    }
    sqlite3_finalize(copy);
    if (!ok) return Fail("copy", to);
    // Marked only once the file has the row, so a failed copy leaves the old entry under `to`
    // untouched.
    values_[std::string(to)] = RawRow{};
    // An older failed write for `to` is now out of date. Left pending, it would make Save write
    // from the marker, which has no content, over the raw row.
    if (const auto pending = unwritten_.find(to); pending != unwritten_.end()) unwritten_.erase(pending);
    return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
    // With the key gone from values_, WriteKey chooses the delete. A key that never existed still
    // answers true if the statement runs, as deleting no rows is no error.
    return WriteKey(key);
}

bool PreferenceStore::DeleteAll() {
    values_.clear();
    // Earlier failed writes are superseded by the clear.
    unwritten_.clear();
    // Set before the attempt, so both failing returns below leave the clear pending for Save.
    clearUnwritten_ = true;
    if (!isPersistent()) return Fail("clear", "");
    const int step = sqlite3_step(deleteAll_);
    sqlite3_reset(deleteAll_);
    if (step != SQLITE_DONE) return Fail("clear", "");
    clearUnwritten_ = false;
    return true;
}

// Brings the file's row in line with memory: a key present in values_ is upserted, an absent one
// deleted. Change, DeleteKey and Save all come through here, so a retry writes the current state
// and not the one that failed.
bool PreferenceStore::WriteKey(std::string_view key) {
    if (!isPersistent()) {
        // A set, so repeated failures for one key leave a single entry to write again.
        unwritten_.emplace(key);
        return Fail("write", key);
    }
    const auto found = values_.find(key);
    sqlite3_stmt* statement = found == values_.end() ? deleteOne_ : upsert_;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (found != values_.end()) {
        const StoredValue& value = found->second;
        // The variant index is the stored type: an int32_t gives 0, a float 1, a string 2. A
        // RawRow must not get here, since none of the binds below would supply its value; CopyKey
        // handles those rows itself.
        sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
        if (const auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int(statement, 3, *i);
        if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(statement, 3, *f);
        if (const auto* s = std::get_if<std::string>(&value)) {
            // SQLITE_STATIC makes SQLite use the text in place, so neither the key nor the value
            // may change before the step below.
            sqlite3_bind_text(statement, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        }
    }
    const int step = sqlite3_step(statement);
    // Done on failure too: it ends the statement's hold on the database and lets it be bound and
    // run again.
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
    // Copied, because WriteKey erases from unwritten_ on success, which would invalidate an
    // iterator running over it.
    const std::vector<std::string> pending(unwritten_.begin(), unwritten_.end());
    // WriteKey stands left of && so that it runs for each key even after one has failed.
    for (const std::string& key : pending) ok = WriteKey(key) && ok;
    if (!ok) return false;
    // The rows are already committed in the log here, so a failure, for instance because another
    // connection blocks the checkpoint past the busy timeout, loses no value.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK) {
        return Fail("save", "");
    }
    return true;
}

// Records and logs the reason, then answers false so that callers can return its result directly.
// It has to run before another call on the handle replaces SQLite's message.
bool PreferenceStore::Fail(std::string_view action, std::string_view key) {
    // Tested first, as there is no handle to ask for a message when the file is not open.
    if (!db_) {
        lastError_ = "the store file is not open";
    } else if (readOnly_) {
        lastError_ = "the store was opened for reading only";
    } else {
        lastError_ = sqlite3_errmsg(db_);
    }
    const std::string what = key.empty() ? std::string() : fmt::format(" '{}'", key);
    // Only an open, writable file gets a second chance at Save; otherwise the run is memory-only.
    const char* after = isPersistent() ? "are written again on Save" : "are kept for this run only";
    Log::Error("Preference store {}: could not {}{}: {}. Values stay in memory and {}", path_, action, what,
               lastError_, after);
    return false;
}

}  // namespace engine
