// The second city in the real executable: built only when it is first entered, it rides as the
// first does. A first run makes the player's records; the test marks the second city as bought in
// them, and the second run goes to RUVIRUR CITY through the menus and rides.
#include <gtest/gtest.h>

#include "app/DrivoraRun.h"
#include "core/AnalyticsStore.h"
#include "core/SaveDataManager.h"
#include "core/StoredRecordCodec.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"

namespace {

using testing_support::DrivoraRun;

// Marks RUVIRUR CITY as bought in the progress record stored in `data`.
void BuySecondCity(const std::filesystem::path& data) {
    SaveDataManager::RegisterSettingDefaults();
    auto store = engine::PreferenceStore::Open((data / "prefs.sqlite").string());
    auto codec =
        StoredRecordCodec::Create(engine::Settings::GetString(SaveDataManager::EncryptionKeySetting));
    ASSERT_TRUE(codec.ok()) << codec.error();
    const std::string key = "SavedData_Analytics";
    auto progress = codec->DecodeText<AnalyticsStore>(store->GetString(key));
    ASSERT_TRUE(progress.ok() && progress->has_value()) << "the first run stored its progress";
    AnalyticsStore bought = **progress;
    bought.isMap2Owned = true;
    const auto text = codec->EncodeText(bought);
    ASSERT_TRUE(text.ok()) << text.error();
    ASSERT_TRUE(store->SetString(key, *text));
    ASSERT_TRUE(store->Save());
}

TEST(MapLoadingScriptedRun, TheSecondCityIsBuiltWhenEnteredAndRidesAsTheFirstDoes) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto data = directory / "data";
    DrivoraRun first;
    ASSERT_EQ(first.Run(data, {"--dt", "0.02", "--seed", "1", "--start", "garage"}), 0) << first.stderrText;
    BuySecondCity(data);

    const auto ride = DrivoraRun::WriteFile(directory / "ride.txt",
                                            "wait screen Ingame 30\n"
                                            "expect map 1\n"
                                            "at 0.5 hold w 6\n"
                                            "at 6 expect bike.grounded true\n"
                                            "expect bike.crashed false\n"
                                            "expect bike.mph > 20\n");
    DrivoraRun second;
    EXPECT_EQ(second.Run(data, {"--dt", "0.02", "--seed", "1", "--start", "map:1", "--input", ride.string()}),
              0)
        << second.stderrText;
}

}  // namespace
