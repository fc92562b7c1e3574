// The save-data manager over a real preference store: first launch, saving and loading, content
// growth, the one-time migration, repairs, and the failure paths with their messages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "codec/SaveRecordFixtures.h"
#include "core/SaveDataFixture.h"

namespace {

using save_test::Content;
using save_test::SaveDataTest;
using Types = SaveDataManager::SaveDataTypes;

// The list lengths expected here follow the fixture's default content of five bikes, two riders,
// 40 collectables and three stat groups, so changing that content means changing these numbers.
TEST_F(SaveDataTest, FirstLaunchStartsFromTheDefaults) {
    SaveDataManager& save = Start();
    EXPECT_EQ(SaveDataManager::Instance, &save);
    const SettingsStore& settings = save.PlayerSettings;
    EXPECT_TRUE(settings.SoundEnabled);
    EXPECT_TRUE(settings.MusicEnabled);
    EXPECT_EQ(settings.ControlMethod, GameManager::ControlMethods::Joystick);
    EXPECT_TRUE(settings.IsRightHanded);

    const AnalyticsStore& progress = save.PlayerAnalytics;
    EXPECT_EQ(progress.PlayerCash, 10000);
    EXPECT_EQ(progress.vehicleOwnership, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(progress.vehicleAlertedAsUnlockable, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(progress.riderOwnership, (std::vector<bool>{true, false}));
    EXPECT_EQ(progress.riderAlertedAsUnlockable, (std::vector<bool>{true, false}));
    // Each list has one entry per bike, filled with -1 and not with the 0 that a plain resize
    // would give.
    for (const auto* list : {&progress.equippedPaintId, &progress.equippedWheelId,
                             &progress.equippedUnderglowId, &progress.equippedDecalId}) {
        EXPECT_EQ(*list, std::vector<int32_t>(5, -1));
    }
    EXPECT_EQ(progress.collectables, std::vector<bool>(40, false));
    EXPECT_EQ(progress.ownedStatUpgradeTier,
              std::vector<std::vector<int32_t>>(5, std::vector<int32_t>(3, 0)));
    // The migration flag is set although no older keys were there, so a first launch counts as
    // already taken over.
    EXPECT_TRUE(progress.HasMergedBackToSaveDataManager);
    EXPECT_FALSE(Logged("failed"));
    // Nothing is written until a record is saved.
    EXPECT_FALSE(store().HasKey("SavedData_Analytics"));
}

TEST_F(SaveDataTest, SavedRecordsComeBackAfterARestart) {
    SaveDataManager& save = Start();
    save.PlayerSettings.ControlMethod = GameManager::ControlMethods::Tilt;
    save.PlayerSettings.IsRightHanded = false;
    save.PlayerAnalytics.PlayerCash = 123456;
    save.PlayerAnalytics.collectables[7] = true;
    save.PlayerAnalytics.LastUsedVehicleId = 3;
    save.PlayerAnalytics.TotalPlayTime = 12.75f;
    save.PlayerAnalytics.LastSessionTimestamp = 1766400000;
    save.SaveData();
    // The manager keeps the text it last wrote for each record under the record's own key, and it
    // must match what the store holds.
    EXPECT_EQ(save.EncryptedTokenData.at("SavedData_Analytics"), store().GetString("SavedData_Analytics"));
    // These are copies, so the comparison below does not depend on the first manager once a second
    // one has been started.
    const SettingsStore settings = save.PlayerSettings;
    const AnalyticsStore progress = save.PlayerAnalytics;

    OpenStore();  // a new process opens the file again
    SaveDataManager& again = Start();
    EXPECT_EQ(again.PlayerSettings, settings);
    EXPECT_EQ(again.PlayerAnalytics, progress);
}

TEST_F(SaveDataTest, ContentWithAnotherBikeExtendsTheStoredLists) {
    SaveDataManager& save = Start();
    // Index 4 is the last of the five bikes. Values set there show that old entries keep their
    // index and that new ones go in behind them.
    save.PlayerAnalytics.vehicleOwnership[4] = true;
    save.PlayerAnalytics.equippedPaintId[4] = 2;
    save.SaveSingle(Types::SavedData_Analytics);

    Content more;
    more.bikes = 6;
    more.statGroupIds.push_back(3);  // a new stat group too
    // The store stays the same; only the content differs. The record saved with five bikes is
    // loaded by a manager that counts six.
    const AnalyticsStore& progress = Start(more).PlayerAnalytics;
    EXPECT_EQ(progress.vehicleOwnership, (std::vector<bool>{true, false, false, false, true, false}));
    EXPECT_EQ(progress.vehicleAlertedAsUnlockable.back(), false);
    EXPECT_EQ(progress.equippedPaintId, (std::vector<int32_t>{-1, -1, -1, -1, 2, -1}));
    EXPECT_EQ(progress.equippedWheelId.size(), 6u);
    EXPECT_EQ(progress.equippedUnderglowId.back(), -1);
    EXPECT_EQ(progress.equippedDecalId.back(), -1);
    ASSERT_EQ(progress.ownedStatUpgradeTier.size(), 6u);
    // The tier lists grow in both directions: the five stored bikes go from three tiers to four,
    // and the sixth bike gets four zeros at once.
    for (const auto& tiers : progress.ownedStatUpgradeTier) EXPECT_EQ(tiers, std::vector<int32_t>(4, 0));
}

TEST_F(SaveDataTest, TheOlderLayoutIsTakenOverOnce) {
    // Cash was a float and becomes a whole number. 2.5 and 3.5 lie halfway and go to the even
    // neighbour, 2 and 4, and -0.5 goes to 0. 1e12 is beyond the integer range and stops at
    // 2147483647.
    const std::pair<float, int> cash[] = {{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {1e12f, 2147483647}};
    for (const auto& [stored, credits] : cash) {
        // Each round needs an empty store, so that no key of the previous round is left. Starting
        // a manager writes no record, so the migration runs afresh for each pair.
        store().DeleteAll();
        store().SetFloat("PlayerCash", stored);
        store().SetFloat("TotalPlayTime", 90.5f);
        store().SetInt("SavedBike", 2);
        // The older layout keeps ownership under one integer key per bike name. Two of these hold
        // 1; together with the first bike, owned from the start, they make the three true entries
        // expected below.
        store().SetInt("Zizari T2000 TDX", 1);
        store().SetInt("Zizuza 2004 Turbo", 1);
        store().SetInt("Roze Zez AVE", 0);
        const AnalyticsStore& progress = Start().PlayerAnalytics;
        EXPECT_EQ(progress.PlayerCash, credits) << stored;
        EXPECT_EQ(progress.TotalPlayTime, 90.5f);
        EXPECT_EQ(progress.LastUsedVehicleId, 2);
        EXPECT_EQ(progress.vehicleOwnership, (std::vector<bool>{true, true, false, true, false}));
        EXPECT_TRUE(progress.HasMergedBackToSaveDataManager);
    }
    // Once saved, the merged record wins over the older keys.
    manager_->PlayerAnalytics.PlayerCash = 777;
    // This writes the record with its migration flag set. If the older keys were taken over again
    // on the next start, the last round's cash would give 2147483647 and not 777.
    manager_->SaveSingle(Types::SavedData_Analytics);
    EXPECT_EQ(Start().PlayerAnalytics.PlayerCash, 777);
}

TEST_F(SaveDataTest, SelectionsTheContentLacksAreRepaired) {
    SaveDataManager& save = Start();
    // With five bikes and two riders, 9 is past the end and -3 is below the start; the repair has
    // to catch both sides.
    save.PlayerAnalytics.LastUsedVehicleId = 9;
    save.PlayerAnalytics.LastUsedRiderId = -3;
    save.PlayerSettings.ControlMethod = static_cast<GameManager::ControlMethods>(7);
    save.PlayerAnalytics.ownedStatUpgradeTier[2].clear();
    // Saving writes the bad values as they are. The repair belongs to loading, which is why a
    // second start is needed to see it.
    save.SaveData();

    SaveDataManager& again = Start();
    EXPECT_EQ(again.PlayerAnalytics.LastUsedVehicleId, 0);
    EXPECT_EQ(again.PlayerAnalytics.LastUsedRiderId, 0);
    EXPECT_EQ(again.PlayerSettings.ControlMethod, GameManager::ControlMethods::Joystick);
    // An inner list that was stored empty is filled up again to one zero per stat group, even
    // though the number of bikes is right.
    EXPECT_EQ(again.PlayerAnalytics.ownedStatUpgradeTier[2], std::vector<int32_t>(3, 0));
    // The message names the values as they were stored, before both were set to 0.
    EXPECT_TRUE(Logged("selected bike 9 and rider -3"));
}

TEST_F(SaveDataTest, UndecodableTextIsKeptUnderASpareKeyAndDefaultsStart) {
    store().SetString("SavedData_Analytics", "not+a+record%21");
    SaveDataManager& save = Start();
    EXPECT_EQ(save.PlayerAnalytics.PlayerCash, 10000);
    // Only the fixed beginning is compared, since the reason after it depends on the step at which
    // decoding failed.
    EXPECT_TRUE(Logged("Load data serialization failed! Reason: "));
    // The extension and the migration still ran.
    EXPECT_EQ(save.PlayerAnalytics.vehicleOwnership.size(), 5u);
    EXPECT_TRUE(save.PlayerAnalytics.HasMergedBackToSaveDataManager);
    // Loading saves nothing: the damaged text stays where it was until a save replaces it.
    EXPECT_EQ(store().GetString("SavedData_Analytics"), "not+a+record%21");
    EXPECT_FALSE(store().HasKey("SavedData_Analytics.unreadable"));

    // The first save keeps the text under the spare key before replacing the main key.
    save.SaveSingle(Types::SavedData_Analytics);
    EXPECT_TRUE(Logged("SavedData_Analytics.unreadable"));
    EXPECT_EQ(store().GetString("SavedData_Analytics.unreadable"), "not+a+record%21");
    EXPECT_NE(store().GetString("SavedData_Analytics"), "not+a+record%21");
    // By now the main key holds a good record, so a further save has nothing to put aside and must
    // not create a numbered key.
    save.SaveSingle(Types::SavedData_Analytics);
    EXPECT_FALSE(store().HasKey("SavedData_Analytics.unreadable-2"));

    // A second bad text gets a key of its own.
    store().SetString("SavedData_Analytics", "still%25bad");
    // The first spare key is taken by a different text, so this one moves on to the suffix -2 and
    // the older copy is not overwritten.
    Start().SaveSingle(Types::SavedData_Analytics);
    EXPECT_EQ(store().GetString("SavedData_Analytics.unreadable"), "not+a+record%21");
    EXPECT_EQ(store().GetString("SavedData_Analytics.unreadable-2"), "still%25bad");
}

TEST_F(SaveDataTest, TheSameDamagedValueIsKeptOnceOverManyLaunches) {
    // A record that keeps coming back damaged (the file restored from an old copy, say) and a
    // progress record that is never saved: one copy, however many launches.
    for (int launch = 0; launch < 8; ++launch) {
        // The save at the end of the previous round replaced this value with a good record, so the
        // damaged one is put back before each start.
        store().SetString("SavedData_Settings", "bad%21");
        store().SetString("SavedData_Analytics", "also%21bad");
        // Only the settings are saved. The spare copy is made when a record is about to be
        // overwritten, so the damaged progress record leaves no copy behind.
        Start().SaveSingle(Types::SavedData_Settings);
    }
    std::vector<std::string> spares;
    for (const std::string& key : store().Keys()) {
        // A substring search also finds numbered keys such as one ending in -2, so a second copy
        // would show up in the list.
        if (key.find(".unreadable") != std::string::npos) spares.push_back(key);
    }
    EXPECT_EQ(spares, std::vector<std::string>{"SavedData_Settings.unreadable"});
}

TEST_F(SaveDataTest, AValueThatIsNotTextTakesTheDecodeFailurePath) {
    using ValueType = engine::PreferenceStore::ValueType;
    // Each case is written as the type column, a bar and an SQL literal. RawRow answers in the
    // same form, so one string serves both for the insert and for the later comparison.
    struct Case {
        const char* row;  // type and value, written by something other than the game
        ValueType type;
    };
    // The type column alone does not decide the answer: 2 is the number used for text, yet a blob
    // or NULL stored under it is reported as Other. The wide integer is 2 to the power of 40.
    const Case cases[] = {
        {"0|77", ValueType::Int},
        {"2|X'00FF10'", ValueType::Other},
        {"2|NULL", ValueType::Other},
        {"0|1099511627776", ValueType::Other},  // wider than the store's integers
        {"1|2.5", ValueType::Float},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string row = c.row;
        // The first character is the type and everything from index 2 on is the value, so "1|2.5"
        // becomes the two columns 1 and 2.5.
        const std::string sql = "INSERT OR REPLACE INTO prefs VALUES ('SavedData_Analytics', " +
                                row.substr(0, 1) + ", " + row.substr(2) + ")";
        // The game's store is dropped before another connection changes the file, and OpenStore()
        // below then reads the new row from disk.
        engine::PreferenceStore::Install(nullptr);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath_.c_str(), &db), SQLITE_OK);
        // This also removes the spare key of the previous case. Left in place, it would hold a
        // different value, and this case's copy would land under the suffix -2.
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        OpenStore();
        EXPECT_EQ(store().TypeOf("SavedData_Analytics"), c.type);
        // Typed getters still answer their defaults (the migration keys rely on it).
        EXPECT_EQ(store().GetString("SavedData_Analytics", "none"), "none");

        // Without this, the failure message logged by an earlier case would satisfy the check
        // below.
        lines_.clear();
        SaveDataManager& save = Start();
        EXPECT_TRUE(Logged("Load data serialization failed! Reason: the stored value is"));
        EXPECT_EQ(save.PlayerAnalytics.PlayerCash, 10000);
        save.SaveSingle(Types::SavedData_Analytics);
        EXPECT_EQ(store().TypeOf("SavedData_Analytics"), ValueType::Text);
        engine::PreferenceStore::Install(nullptr);
        // The raw row, whatever its type, went to the spare key before the record was written.
        EXPECT_EQ(save_test::RawRow(storePath_, "SavedData_Analytics.unreadable"), row);
        // The same raw row found again is not copied again.
        sqlite3* again = nullptr;
        // This time nothing is deleted: the raw row replaces the good record while the spare copy
        // stays, which is the situation where a second copy could appear.
        ASSERT_EQ(sqlite3_open(storePath_.c_str(), &again), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(again, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(again);
        OpenStore();
        Start().SaveSingle(Types::SavedData_Analytics);
        EXPECT_FALSE(store().HasKey("SavedData_Analytics.unreadable-2"));
    }
}

TEST_F(SaveDataTest, ARecordOfTheRightFormatButWrongKeyIsKeptToo) {
    const auto cases = testing_fixtures::LoadSaveRecordCases();
    ASSERT_FALSE(cases.empty());
    store().SetString("SavedData_Settings", cases[0].storedText);
    // This key has the accepted length of 14 characters, so the manager is not disabled. The
    // failure comes from decoding the record and not from refusing the key.
    SaveDataManager& save = Start({}, "AnotherKey1234");
    EXPECT_EQ(save.PlayerSettings, SettingsStore());
    save.SaveData();
    EXPECT_EQ(store().GetString("SavedData_Settings.unreadable"), cases[0].storedText);
    // With the right key the fixture's record reads as written.
    store().SetString("SavedData_Settings", cases[0].storedText);
    Start().SaveData();
    EXPECT_EQ(manager_->PlayerSettings, SettingsStore());
    EXPECT_FALSE(store().HasKey("SavedData_Settings.unreadable-2"));
}

TEST_F(SaveDataTest, AnInvalidEncryptionKeyIsRefusedAndTouchesNothing) {
    store().SetString("SavedData_Settings", "%0a0rb");
    // The keys are empty, 5 characters long, 15 characters long, and 14 characters long with the
    // euro sign at the end, which lies outside Latin-1.
    for (const char* key : {"", "short", "Kq7#mZ2!pX9&vR+", "Kq7#mZ2!pX9&v\xe2\x82\xac"}) {
        lines_.clear();
        SaveDataManager& save = Start({}, key);
        EXPECT_TRUE(Logged("Save data is disabled")) << key;
        EXPECT_TRUE(Logged("EncryptionKey")) << key;
        // A disabled manager must neither write a record nor make a spare copy, so the stored text
        // stays and no new key appears.
        save.SaveData();
        EXPECT_EQ(store().GetString("SavedData_Settings"), "%0a0rb");
        EXPECT_FALSE(store().HasKey("SavedData_Analytics"));
        EXPECT_FALSE(store().HasKey("SavedData_Settings.unreadable"));
        for (const auto& line : lines_) {
            // An empty string is found at position 0 of any line, so the check would fail for the
            // empty key whatever was logged.
            if (*key) {
                EXPECT_EQ(line.find(key), std::string::npos) << "the key must never be logged";
            }
        }
    }
}

TEST_F(SaveDataTest, TheKeyIsNeverLogged) {
    // Text that does not decode brings the failure message into the log, so that path is checked
    // for the key as well.
    store().SetString("SavedData_Analytics", "garbage");
    SaveDataManager& save = Start();
    save.debugLogging = true;
    save.DeleteSaveData();
    for (const auto& line : lines_) EXPECT_EQ(line.find(save_test::kKey), std::string::npos) << line;
}

TEST_F(SaveDataTest, AStoreThatFailsToWriteIsReported) {
    SaveDataManager& save = Start();
    sqlite3* other = nullptr;
    sqlite3_open(storePath_.c_str(), &other);
    // The exclusive transaction of a second connection holds the lock on the file, so the store's
    // own write is turned down as locked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    save.PlayerAnalytics.PlayerCash = 5;
    save.SaveSingle(Types::SavedData_Analytics);
    EXPECT_TRUE(Logged("Saving the preference store failed: database is locked"));
    // A failed write leaves the value in memory as it was set, so it can still be saved later.
    EXPECT_EQ(save.PlayerAnalytics.PlayerCash, 5);
    // The lock has to be released before the store tries again, or the Save() below would fail in
    // the same way.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The store writes what it could not write before on its next save.
    EXPECT_TRUE(store().Save());
    // Opening the file anew shows that the value reached the disk and was not just answered from
    // the store's memory.
    OpenStore();
    EXPECT_EQ(Start().PlayerAnalytics.PlayerCash, 5);
}

TEST_F(SaveDataTest, AStoreThatFailsToOpenIsReportedAndDefaultsStart) {
    engine::PreferenceStore::Install(nullptr);
    // A database file begins with a fixed header, which 4096 equal bytes do not have. The
    // temporary stream is closed at the end of this statement, before the store opens the file.
    std::ofstream(storePath_, std::ios::binary) << std::string(4096, '\x17');
    OpenStore();
    SaveDataManager& save = Start();
    EXPECT_TRUE(Logged("Loading the preference store failed: file is not a database"));
    EXPECT_EQ(save.PlayerAnalytics.PlayerCash, 10000);
    // Saving still works after the failed open: the store that was installed takes the records.
    save.SaveData();
    EXPECT_TRUE(store().HasKey("SavedData_Analytics"));
}

TEST_F(SaveDataTest, DeleteSaveDataClearsTheStoreAndSavesTheDefaults) {
    SaveDataManager& save = Start();
    save.PlayerAnalytics.PlayerCash = 1;
    save.SaveData();
    // This key belongs to neither record, so its absence afterwards shows that the whole store was
    // cleared.
    store().SetInt("DriveDistance", 3);
    save.DeleteSaveData();
    EXPECT_TRUE(Logged("Clearing all saved data!"));
    EXPECT_FALSE(store().HasKey("DriveDistance"));
    EXPECT_EQ(save.PlayerAnalytics.PlayerCash, 10000);
    EXPECT_EQ(save.DecryptString(store().GetString("SavedData_Analytics"), AnalyticsStore()),
              save.PlayerAnalytics);
    // The fallback differs from the defaults on purpose. If the record were missing or did not
    // decode, the fallback would come back and the comparison would fail.
    EXPECT_EQ(save.DecryptString(store().GetString("SavedData_Settings"), SettingsStore(false, false)),
              SettingsStore());
}

TEST_F(SaveDataTest, DecryptStringAnswersTheDefaultForNothingStored) {
    SaveDataManager& save = Start();
    // The fallback differs from a default SettingsStore, so the checks can tell the passed value
    // from fresh defaults.
    const SettingsStore fallback(false, true, GameManager::ControlMethods::Tilt);
    EXPECT_EQ(save.DecryptString("", fallback), fallback);
    EXPECT_FALSE(Logged("Load data serialization failed"));
    // An escape needs two hexadecimal digits after the percent sign, so this text fails, while the
    // empty one above is answered without a message.
    EXPECT_EQ(save.DecryptString("%zz", fallback), fallback);
    EXPECT_TRUE(Logged("Load data serialization failed! Reason: "));
}

TEST_F(SaveDataTest, MissingManagersAreReportedAndTheListsLeftAlone) {
    // The runtime is set up by hand here, because Start() would also provide the managers that
    // this test needs to be absent.
    runtime_.emplace();
    SaveDataManager* save = nullptr;
    {
        // The key is assigned while the batch is still open, so it is in place when the block ends
        // and before anything is checked.
        engine::Runtime::AwakeBatch batch;
        save = engine::GameObject::Create("SaveDataManager")->AddComponent<SaveDataManager>();
        save->EncryptionKey = save_test::kKey;
    }
    EXPECT_TRUE(Logged("there is no vehicle manager yet"));
    EXPECT_TRUE(Logged("there is no collectable manager yet"));
    // Without the managers there is no count to extend the lists to, so they stay empty, while
    // defaults that do not depend on content, such as the cash, still apply.
    EXPECT_TRUE(save->PlayerAnalytics.vehicleOwnership.empty());
    EXPECT_EQ(save->PlayerAnalytics.PlayerCash, 10000);
}

}  // namespace
