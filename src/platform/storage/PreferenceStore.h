// The game's key-value preference store: named values of three types (32-bit integers, floats, text)
// kept in one SQLite database file in WAL mode.
//
// Values live in an in-memory table that always answers reads, so a read never touches the disk and
// never allocates (beyond copying text out). Every change is committed to the file before the call
// returns, so killing the process never loses a value whose Set succeeded; Save also checkpoints the
// log into the database file with a full sync.
//
// Failures never stop the game, and never cost a value that is still on disk:
// - a file the database finds damaged (corrupt, not a database, a failed quick check) is logged with
//   its path and reason, moved aside (kept for inspection) and replaced by an empty store;
// - a file that cannot be used for any other reason (an I/O error, a full disk, no permission, in use
//   elsewhere) is left exactly where it is: the store keeps its values in memory for this run, and the
//   file is tried again at the next launch;
// - a write that fails is logged and reported to the caller while the value stays in memory, and the
//   next Save writes it again.
// A row this store did not write in its own form (a blob, a NULL, a number out of range) is kept as
// it is: it reads as missing through the typed getters, but TypeOf reports it and CopyKey copies it
// byte for byte. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    // Opens the store at `path`, creating the file when it is missing. Never fails: when the file
    // cannot be used, the store keeps its values in memory for this run (isPersistent() is false) and
    // reports every write as failed.
    static std::unique_ptr<PreferenceStore> Open(std::string path);
    // Opens an existing store for reading only (inspection tools): nothing is created, moved or
    // written. nullptr, with `error` set, when the file cannot be read as a store.
    static std::unique_ptr<PreferenceStore> OpenReadOnly(const std::string& path, std::string& error);

    // ---- the process-wide store the game uses
    // Opened on first use at DefaultPath() unless one was installed.
    static PreferenceStore& Get();
    // Replaces the process-wide store; nullptr closes it, and the next Get opens the default again.
    static void Install(std::unique_ptr<PreferenceStore> store);
    // The persistent data directory + "/prefs.sqlite".
    static std::string DefaultPath();

    // What a key holds. Other: a row in a form this store does not write (kept untouched).
    enum class ValueType { Int, Float, Text, Other };

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // ---- reading: a missing key, or a key that holds another type, answers the default
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    // The type of the value under `key`; nothing when the key is missing.
    std::optional<ValueType> TypeOf(std::string_view key) const;
    // Whether both keys hold the same value: same type and same bytes, compared in the file when the
    // value is only there in its raw form. False when either key is missing.
    bool SameValue(std::string_view first, std::string_view second) const;
    // Every key, sorted (inspection tools).
    std::vector<std::string> Keys() const;

    // ---- changing: true once the change is committed to the file
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // Copies the value under `from` to `to` as it is stored, whatever its type (so a row this store
    // cannot read is kept byte for byte). False when `from` is missing or the copy was not committed.
    bool CopyKey(std::string_view from, std::string_view to);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Writes what failed to be written before, then checkpoints the log into the database file.
    bool Save();

    const std::string& path() const { return path_; }
    bool isPersistent() const { return db_ != nullptr && !readOnly_; }
    // Why the last open or write failed; empty when nothing has failed.
    const std::string& lastError() const { return lastError_; }
    // Why the file could not be used as it was found (it was then moved aside, or the store runs in
    // memory only); empty when it opened cleanly.
    const std::string& openError() const { return openError_; }

private:
    // A row kept only in the file, in a form the typed getters do not read.
    struct RawRow {
        bool operator==(const RawRow&) const = default;
    };
    using StoredValue = std::variant<int32_t, float, std::string, RawRow>;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Table = std::unordered_map<std::string, StoredValue, KeyHash, std::equal_to<>>;

    explicit PreferenceStore(std::string path);
    bool Connect(bool readOnly, int& code);
    void Disconnect();
    bool LoadTable();
    // Renames the file (and its log) out of the way; answers where it went.
    std::string MoveAside();
    // Whether the file row of `key` matches memory (no failed write is pending for it).
    bool InFile(std::string_view key) const;
    bool Exec(const char* sql);
    bool Prepare(const char* sql, sqlite3_stmt*& statement);
    bool Change(std::string_view key, StoredValue value);
    bool WriteKey(std::string_view key);
    bool Fail(std::string_view action, std::string_view key);

    std::string path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteOne_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    Table values_;
    // Keys whose stored state may differ from memory after a failed write; written again by Save.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> unwritten_;
    bool clearUnwritten_ = false;  // a DeleteAll that did not reach the file
    std::string lastError_;
    std::string openError_;
};

}  // namespace engine
