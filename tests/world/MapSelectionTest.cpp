// The second city's lock on the level-select screen, on the whole scene headless: earned by the
// first city's objectives or bought once for credits; the progress bars and check boxes.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "scene/MainSceneFixture.h"
#include "ui/MessagePopupManager.h"
#include "world/CollectableManager.h"
#include "world/MapSelectionManager.h"

namespace world_test {
namespace {

using Type = CollectableManager::CollectableType;

// Every test boots the whole scene to the garage first. The tests then write straight into the
// saved progress and call UpdateMapSelection, because changing the data alone does not refresh the
// lock.
class MapSelection : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        maps = MapSelectionManager::instance;
    }
    static AnalyticsStore& Progress() { return SaveDataManager::Instance->PlayerAnalytics; }

    // Marks the first `count` collectables of the first city of each listed type as collected.
    static void Collect(std::initializer_list<Type> types, int count) {
        // One budget is shared by all listed types: {Star, Trophy} with 35 marks 35 records in
        // total, in table order, not 35 of each. Flags already set are left alone, so callers
        // clear them first.
        int left = count;
        for (const auto& record : CollectableManager::instance->collectables) {
            if (left == 0) break;
            if (record.mapId != 0 || std::find(types.begin(), types.end(), record.type) == types.end())
                continue;
            // The flag is indexed by the record's id, not by its position in the table.
            Progress().collectables[size_t(record.id)] = true;
            --left;
        }
        // A fatal assertion in a helper only leaves the helper; the calling test runs on, already
        // marked as failed.
        ASSERT_EQ(left, 0) << "the first city has too few of them";
    }
    // Writes every entry, so a smaller count also takes bikes away.
    static void OwnBikes(int count) {
        std::vector<bool>& owned = Progress().vehicleOwnership;
        for (size_t i = 0; i < owned.size(); ++i) owned[i] = int(i) < count;
    }

    MapSelectionManager* maps = nullptr;
};

TEST_F(MapSelection, TheObjectivesOfTheFirstCityOpenTheSecond) {
    struct Case {
        int jumps, found, bikes;
        bool unlocked;
        const char* jumpBox;
        const char* foundBox;
        const char* bikesBox;
    };
    // The first row meets all three objectives exactly. Each later row is one short on a single
    // objective, which pins the thresholds at 20, 35 and 3 and ties each check box to its own
    // count.
    const Case cases[] = {
        {20, 35, 3, true, nullptr, nullptr, nullptr},
        {19, 35, 3, false, "Checkbox_off", "Checkbox_on", "Checkbox_on"},
        {20, 34, 3, false, "Checkbox_on", "Checkbox_off", "Checkbox_on"},
        {20, 35, 2, false, "Checkbox_on", "Checkbox_on", "Checkbox_off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.jumps << " jumps, " << c.found << " found, " << c.bikes << " bikes");
        std::fill(Progress().collectables.begin(), Progress().collectables.end(), false);
        Collect({Type::StuntJump}, c.jumps);
        Collect({Type::Star, Type::Trophy}, c.found);
        OwnBikes(c.bikes);
        maps->UpdateMapSelection();
        EXPECT_EQ(maps->IsMap1Unlocked(), c.unlocked);
        EXPECT_EQ(maps->map1LockOverlayObj->activeSelf(), !c.unlocked);
        // Label and bar measure against all jumps in the city, not against the 20 needed for the
        // lock.
        const int jumpsAll = CollectableManager::instance->GetTotalAvailable(Type::StuntJump, 0);
        EXPECT_EQ(maps->map0StuntJumpsValueLabel->text(),
                  std::to_string(c.jumps) + "/" + std::to_string(jumpsAll));
        EXPECT_FLOAT_EQ(maps->map0StuntJumpsBar->rightAnchor.relative, float(c.jumps) / float(jumpsAll));
        // The open row has null box names, so the sprites are compared only while the city is
        // locked.
        if (!c.unlocked) {
            EXPECT_EQ(maps->map1JumpRequirementSprite->spriteName(), c.jumpBox);
            EXPECT_EQ(maps->map1CollectablesRequirementSprite->spriteName(), c.foundBox);
            EXPECT_EQ(maps->map1OwnBikesRequirementSprite->spriteName(), c.bikesBox);
        }
    }
}

TEST_F(MapSelection, TheSecondCityIsBoughtOnceAndStaysOpen) {
    // The price is 500,000, so 700,000 remains after buying. That would cover a second purchase,
    // so an unchanged balance shows the repeat was refused and not merely unaffordable.
    Progress().PlayerCash = 1'200'000;
    maps->UpdateMapSelection();
    ASSERT_FALSE(maps->IsMap1Unlocked());
    GameManager::Instance->PurchaseMap2();
    EXPECT_TRUE(maps->IsMap1Unlocked()) << "the purchase refreshes the lock";
    EXPECT_EQ(Progress().PlayerCash, 700'000);
    GameManager::Instance->PurchaseMap2();
    EXPECT_EQ(Progress().PlayerCash, 700'000) << "never charged twice";

    // With no collectables and one bike the objectives cannot hold the city open; only the
    // purchase can.
    std::fill(Progress().collectables.begin(), Progress().collectables.end(), false);
    OwnBikes(1);
    maps->UpdateMapSelection();
    EXPECT_TRUE(maps->IsMap1Unlocked()) << "bought, whatever the counts";
    EXPECT_FALSE(maps->map1LockOverlayObj->activeSelf());
}

TEST_F(MapSelection, ABarWithNothingToFindStaysEmpty) {
    // Zero of zero must give 0, not the NaN of a plain division.
    EXPECT_EQ(MapSelectionManager::Fraction(0, 0), 0.0f);
    EXPECT_EQ(MapSelectionManager::Fraction(3, 4), 0.75f);
}

}  // namespace
}  // namespace world_test
