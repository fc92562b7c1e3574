/*
 * Runs the preference store against real SQLite files, each test in a temporary directory of its
 * own. Values are checked through the store, after reopening the file, and through a second raw
 * SQLite connection that sees only what was committed and can hold locks. Captured log lines show
 * what the store reported. A setter's result says whether the value reached the disk; on failure a
 * store opened for writing still keeps the change in memory. Stores must be closed before a test
 * reopens the file to prove that a value was persisted.
 */
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter keeps tests within one process apart, the process id keeps parallel runs
        // apart.
        static int counter = 0;
        dir_ = fs::temp_directory_path() / fmt::format("drivora-prefs-{}-{}", getpid(), ++counter);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
        engine::Log::SetQuiet(true);
        // A lambda without captures can serve as a plain function pointer, so the target vector
        // travels through the `user` argument.
        engine::Log::SetCaptureSink(
            [](engine::Log::Level, std::string_view line, void* user) {
                static_cast<std::vector<std::string>*>(user)->emplace_back(line);
            },
            &lines_);
    }
    void TearDown() override {
        // The sink holds the address of `lines_`, so it is detached before the fixture is
        // destroyed.
        engine::Log::SetCaptureSink(nullptr, nullptr);
        fs::remove_all(dir_);
    }

    // Searches every line captured so far and removes none. A test that cares about when a line
    // was logged has to clear `lines_` first.
    bool Logged(std::string_view part) const {
        for (const auto& line : lines_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // A second connection to the file, as another process would have.
    struct RawConnection {
        sqlite3* db = nullptr;
        explicit RawConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
        // Closing also rolls back a transaction that is still open, so a test that stops early
        // does not leave the file locked.
        ~RawConnection() { sqlite3_close(db); }
        bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
        std::string Value(const char* key) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &statement, nullptr);
            // SQLITE_STATIC makes SQLite use the caller's text without copying it. That holds here
            // because `key` outlives the statement.
            sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
            std::string value = "<missing>";
            if (sqlite3_step(statement) == SQLITE_ROW) {
                // The column text belongs to the statement and is gone after the finalize, so it
                // is copied into `value` first.
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
            // An unfinalized statement would keep its read open and make `sqlite3_close` refuse to
            // close the connection.
            sqlite3_finalize(statement);
            return value;
        }
    };

    fs::path dir_;
    std::string path_;
    std::vector<std::string> lines_;
};

TEST_F(PreferenceStoreTest, KeepsTypedValuesAndAnswersDefaults) {
    auto store = PreferenceStore::Open(path_);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 5), 5);
    EXPECT_EQ(store->GetString("a", "x"), "x");

    // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an
    // int.
    EXPECT_TRUE(store->SetInt("int", -2147483647 - 1));
    EXPECT_TRUE(store->SetFloat("float", 2.5f));
    // Five bytes: a, NUL, b and a two-byte UTF-8 character. The explicit length keeps the text
    // from ending at the NUL, and the store must do the same.
    EXPECT_TRUE(store->SetString("text", std::string("a\0b\xc3\xa9", 5)));
    EXPECT_EQ(store->GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("float"), 2.5f);
    EXPECT_EQ(store->GetString("text"), std::string("a\0b\xc3\xa9", 5));

    // A key read with another type answers the default.
    EXPECT_EQ(store->GetFloat("int", 7.0f), 7.0f);
    EXPECT_EQ(store->GetInt("float", 3), 3);
    EXPECT_EQ(store->GetString("int", "none"), "none");
    EXPECT_EQ(store->GetInt("text", -1), -1);

    // Setting another type replaces the value.
    EXPECT_TRUE(store->SetString("int", "now text"));
    // A key has one value of one type: once it holds text, the old integer is not found and the
    // default 9 comes back.
    EXPECT_EQ(store->GetInt("int", 9), 9);
    EXPECT_EQ(store->GetString("int"), "now text");

    EXPECT_TRUE(store->DeleteKey("float"));
    EXPECT_FALSE(store->HasKey("float"));
    // Deleting an absent key counts as success, since the wanted state already holds.
    EXPECT_TRUE(store->DeleteKey("never there"));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("int"));
    EXPECT_FALSE(store->HasKey("text"));
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningWithTheirTypes) {
    {
        // The inner scope destroys this store, so the values checked below can only come from the
        // file.
        auto store = PreferenceStore::Open(path_);
        store->SetInt("SavedBike", 3);
        store->SetFloat("PlayerCash", 2.5f);
        // Smaller than the smallest normal float, so a store that rounds through short decimal
        // text or flushes such values to zero would fail the exact comparison.
        store->SetFloat("Tiny", 1e-38f);
        store->SetString("SavedData_Settings", "%0a0rb");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
        EXPECT_TRUE(store->Save());
    }
    auto store = PreferenceStore::Open(path_);
    EXPECT_EQ(store->GetInt("SavedBike"), 3);
    EXPECT_EQ(store->GetFloat("PlayerCash"), 2.5f);
    EXPECT_EQ(store->GetFloat("Tiny"), 1e-38f);
    EXPECT_EQ(store->GetString("SavedData_Settings"), "%0a0rb");
    // The type is stored along with the value: after reopening, a float read as an integer still
    // answers the default.
    EXPECT_EQ(store->GetInt("PlayerCash", -1), -1);
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST_F(PreferenceStoreTest, EverySetIsCommittedAtOnce) {
    auto store = PreferenceStore::Open(path_);
    ASSERT_TRUE(store->SetString("key", "first"));
    // The second connection sees committed data only, so each change must be in the file by the
    // time the setter returns, without a call to Save.
    RawConnection other(path_);
    EXPECT_EQ(other.Value("key"), "first");
    ASSERT_TRUE(store->SetString("key", "second"));
    EXPECT_EQ(other.Value("key"), "second");
    ASSERT_TRUE(store->DeleteKey("key"));
    EXPECT_EQ(other.Value("key"), "<missing>");
    // Nothing is held in an open transaction: the other connection can write.
    EXPECT_TRUE(other.Exec("INSERT INTO prefs VALUES ('x', 0, 1)"));
}

TEST_F(PreferenceStoreTest, UsesWriteAheadLogging) {
    auto store = PreferenceStore::Open(path_);
    // A write comes first because the log file appears once the database is used. The store also
    // has to stay open, as SQLite normally removes the log when the last connection closes.
    store->SetInt("a", 1);
    EXPECT_TRUE(fs::exists(path_ + "-wal"));
    RawConnection other(path_);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(other.db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
}

TEST_F(PreferenceStoreTest, ACorruptFileIsMovedAsideAndAnEmptyStoreStarts) {
    // Two pages' worth of a single letter has no SQLite header, so SQLite rejects it as not being
    // a database at all.
    const std::string garbage(8192, 'x');
    std::ofstream(path_, std::ios::binary) << garbage;

    auto store = PreferenceStore::Open(path_);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_FALSE(store->HasKey("anything"));
    EXPECT_TRUE(Logged(path_));
    EXPECT_TRUE(Logged("file is not a database"));
    EXPECT_TRUE(Logged("moved aside"));

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-"))
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    // The rejected file must be kept at its full length, so that its content can still be
    // examined.
    EXPECT_EQ(fs::file_size(aside[0]), garbage.size());

    EXPECT_TRUE(store->SetInt("fresh", 1));
    // Closes the replacement store, so the next line proves that it wrote to the file and did not
    // merely run in memory.
    store.reset();
    EXPECT_EQ(PreferenceStore::Open(path_)->GetInt("fresh"), 1);
}

TEST_F(PreferenceStoreTest, AnEmptyFileFoundAtStartIsWarnedAbout) {
    // Opening the stream creates the file and nothing is written to it, which leaves zero bytes.
    std::ofstream(path_, std::ios::binary).flush();
    auto store = PreferenceStore::Open(path_);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_TRUE(Logged("was an empty file (0 bytes)"));
    // Forgets the first warning; otherwise the last check would find it again. The file now holds
    // a database, so the second opening has nothing to warn about.
    lines_.clear();
    store->SetInt("a", 1);
    store.reset();
    PreferenceStore::Open(path_);
    EXPECT_FALSE(Logged("empty file"));
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeCreatedLeavesAMemoryOnlyStore) {
    // SQLite creates a missing file but not a missing directory, so this opening has to fail.
    auto store = PreferenceStore::Open((dir_ / "missing-dir" / "prefs.sqlite").string());
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(Logged("missing-dir"));
    EXPECT_TRUE(Logged("in memory only"));
    EXPECT_FALSE(store->SetInt("a", 4));
    EXPECT_EQ(store->GetInt("a"), 4);  // kept in memory
    EXPECT_FALSE(store->Save());
}

TEST_F(PreferenceStoreTest, AFailedWriteIsReportedKeptAndWrittenOnSave) {
    auto store = PreferenceStore::Open(path_);
    ASSERT_TRUE(store->SetInt("cash", 1));
    {
        RawConnection other(path_);
        // Takes the write lock. In write-ahead mode readers may go on, but the store's own writes
        // are refused until the rollback.
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
        lines_.clear();
        EXPECT_FALSE(store->SetInt("cash", 2));
        // The deletion fails on disk but takes effect in memory. "name" is set after it and
        // therefore survives, while "cash" is gone.
        EXPECT_FALSE(store->DeleteAll());
        EXPECT_FALSE(store->SetString("name", "rider"));
        EXPECT_TRUE(Logged("could not write 'cash'"));
        EXPECT_TRUE(Logged("locked"));
        EXPECT_FALSE(store->lastError().empty());
        // Nothing in memory is lost.
        EXPECT_EQ(store->GetString("name"), "rider");
        EXPECT_FALSE(store->HasKey("cash"));
        EXPECT_FALSE(store->Save());
        ASSERT_TRUE(other.Exec("ROLLBACK"));
    }
    // With the lock released, Save brings the file up to the state in memory. The row cash = 1,
    // committed before the lock, must disappear, and "name" must be added, although neither change
    // is requested again.
    EXPECT_TRUE(store->Save());
    store.reset();
    auto reopened = PreferenceStore::Open(path_);
    EXPECT_FALSE(reopened->HasKey("cash"));
    EXPECT_EQ(reopened->GetString("name"), "rider");
}

TEST_F(PreferenceStoreTest, AStoreInUseElsewhereIsLeftAlone) {
    { PreferenceStore::Open(path_)->SetInt("kept", 1); }
    RawConnection other(path_);
    // In write-ahead mode an exclusive transaction alone still lets others read. Exclusive locking
    // mode, set before the file is first accessed, keeps the store out entirely.
    ASSERT_TRUE(other.Exec("PRAGMA locking_mode=EXCLUSIVE"));
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    auto store = PreferenceStore::Open(path_);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(Logged("in use elsewhere"));
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    // A locked file is healthy, so the failed opening must not be handled like corruption and move
    // it aside.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.corrupt-"));
    }
}

TEST_F(PreferenceStoreTest, ReadOnlyOpeningNeverCreatesOrChanges) {
    std::string error;
    // Without a file the read-only opening returns null and fills `error`; it does not fall back
    // to a store in memory.
    EXPECT_EQ(PreferenceStore::OpenReadOnly(path_, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path_));

    { PreferenceStore::Open(path_)->SetInt("a", 1); }
    auto store = PreferenceStore::OpenReadOnly(path_, error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_FALSE(store->SetInt("a", 2));
    // Read through a new store, because only the file's content shows that the refused write
    // changed nothing.
    EXPECT_EQ(PreferenceStore::Open(path_)->GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, TheProcessWideStoreOpensInTheDataDirectory) {
    engine::Application::SetPersistentDataPath(dir_.string());
    // Drops any store an earlier test may have left, so that the next Get opens one under the data
    // path set above.
    PreferenceStore::Install(nullptr);
    EXPECT_EQ(PreferenceStore::DefaultPath(), path_);
    PreferenceStore::Get().SetInt("shared", 8);
    EXPECT_EQ(PreferenceStore::Get().path(), path_);
    PreferenceStore::Install(PreferenceStore::Open((dir_ / "other.sqlite").string()));
    // An installed store replaces the default one completely: the key written before is in another
    // file.
    EXPECT_FALSE(PreferenceStore::Get().HasKey("shared"));
    PreferenceStore::Install(nullptr);
    // After the second reset Get opens the default path again and finds the 8 that was committed
    // there.
    EXPECT_EQ(PreferenceStore::Get().GetInt("shared"), 8);
    // Lets go of the shared store before TearDown deletes its directory, and keeps it from
    // reaching later tests.
    PreferenceStore::Install(nullptr);
}

}  // namespace
