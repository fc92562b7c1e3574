// Save data through real scripted runs of the game: a damaged progress record and a store that
// cannot be opened, each met at launch, end without a lost value.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/DrivoraRun.h"
#include "core/SaveDataFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DrivoraRun;

// Through the menus into the first city; the progress record is saved on the way.
std::vector<std::string> Ride(const char* seconds) {
    return {"--seed", "3", "--dt", "0.05", "--start", "map:0", "--seconds", seconds};
}

TEST(SaveDataRun, ADamagedProgressRecordIsKeptAsItWasBeforeTheGameSavesOverIt) {
    const fs::path data = DrivoraRun::TestDirectory() / "data";
    fs::create_directories(data);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                         "WITHOUT ROWID; INSERT INTO prefs VALUES ('SavedData_Analytics', 0, 77)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    // Even a short launch saves the record (the server clock stores its session time as soon as it is
    // set): the damaged value goes under the spare key before it is overwritten.
    DrivoraRun launch;
    ASSERT_EQ(launch.Run(data, {"--seed", "3", "--dt", "0.05", "--seconds", "0.5"}), 0) << launch.stderrText;
    EXPECT_NE(save_test::RawRow((data / "prefs.sqlite").string(), "SavedData_Analytics"), "0|77");
    EXPECT_EQ(save_test::RawRow((data / "prefs.sqlite").string(), "SavedData_Analytics.unreadable"), "0|77");

    DrivoraRun run;
    ASSERT_EQ(run.Run(data, Ride("4")), 0) << run.stderrText;
    EXPECT_EQ(save_test::RawRow((data / "prefs.sqlite").string(), "SavedData_Analytics.unreadable"), "0|77");
    EXPECT_EQ(save_test::RawRow((data / "prefs.sqlite").string(), "SavedData_Analytics").substr(0, 2), "2|")
        << "saved again as text";
}

TEST(SaveDataRun, AStoreThatCannotBeOpenedIsLeftWhereItIs) {
    const fs::path data = DrivoraRun::TestDirectory() / "data";
    // A directory where the store file should be: nothing the database calls damaged.
    fs::create_directories(data / "prefs.sqlite");
    DrivoraRun run;
    ASSERT_EQ(run.Run(data, Ride("2")), 0) << run.stderrText;
    EXPECT_TRUE(fs::is_directory(data / "prefs.sqlite"));
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) << entry.path();
    }
}

}  // namespace
