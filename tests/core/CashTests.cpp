// Credits on the main scene: rounding, purchases, the play-time bonus with its schedule, its messages
// and its save, and the notice that the next bike has become affordable.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/CashManager.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Tween.h"
#include "scene/MainSceneFixture.h"
#include "ui/IngameMessageManager.h"
#include "vehicle/VehicleManager.h"
#include "world/MiscUIManager.h"

namespace {

using testing_support::MainSceneFixture;
using Screen = ScreenManager::ScreenType;

class Cash : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        cash = CashManager::Instance();
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    }

    static AnalyticsStore& Progress() { return SaveDataManager::Instance->PlayerAnalytics; }
    // Decodes the text in the preference store, whereas Progress() is the live record in memory.
    // Comparing the two shows whether a change was really saved.
    static AnalyticsStore StoredProgress() {
        const std::string text = engine::PreferenceStore::Get().GetString("SavedData_Analytics");
        return SaveDataManager::Instance->DecryptString(text, AnalyticsStore());
    }
    void EnterMap() {
        GameManager::Instance->EnterGame(0);
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper.
        ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 2));
    }
    // A credits manager starting a run with this much play time saved (its first frame reads it).
    void StartWithPlayTime(float seconds, float rewardTime) {
        // The order matters: the old manager has to be gone before a new one can become the
        // instance, and both the saved time and the reward time have to be set before the new
        // one's first frame.
        engine::Destroy(&cash->gameObject());
        Frame();
        Progress().TotalPlayTime = seconds;
        cash = engine::GameObject::Create("CashManager")->AddComponent<CashManager>();
        cash->rewardTimeInSeconds = rewardTime;
        Frame();
        ASSERT_EQ(CashManager::Instance(), cash);
    }
    static const IngameMessageManager& Messages() { return *IngameMessageManager::Instance; }
    // The line showing now, or the last one queued.
    static std::string LastMessage() {
        const IngameMessageManager& messages = Messages();
        if (!messages.MessageQueue.empty()) return messages.MessageQueue.back().Message;
        return messages.MessageLabel->text();
    }

    CashManager* cash = nullptr;
};

TEST_F(Cash, AddCashRoundsHalvesToEven) {
    struct Case {
        float amount;
        int added;
    };
    for (const Case c :
         {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{0.49f, 0}, Case{1000.5f, 1000}}) {
        SCOPED_TRACE(c.amount);
        // Resetting the balance keeps the cases independent. The last one leaves 100 + 1000, the
        // 1,100 expected on the label.
        Progress().PlayerCash = 100;
        cash->AddCash(c.amount, false);
        EXPECT_EQ(Progress().PlayerCash, 100 + c.added);
    }
    EXPECT_EQ(MiscUIManager::instance->menuTopBarCreditsLabel->text(), "1,100") << "the labels follow";
}

TEST_F(Cash, AddCashNeverWrapsAround) {
    // Only 10 credits of room are left, so adding a million must stop at INT_MAX.
    Progress().PlayerCash = INT_MAX - 10;
    cash->AddCash(1e6f, false);
    EXPECT_EQ(Progress().PlayerCash, INT_MAX);
}

TEST_F(Cash, PurchaseWithCashOnlyWhenTheBalanceCoversIt) {
    Progress().PlayerCash = 1000;
    // The balance is less than one credit short, and the purchase is still refused without
    // touching it.
    EXPECT_FALSE(cash->PurchaseWithCash(1000.6f));
    EXPECT_EQ(Progress().PlayerCash, 1000);
    // 999.5 is a tie and rounds to the even 1000, which takes the whole balance.
    EXPECT_TRUE(cash->PurchaseWithCash(999.5f));
    EXPECT_EQ(Progress().PlayerCash, 0);
}

TEST_F(Cash, PlayTimeBonusScheduleContinuesFromTheSavedPlayTime) {
    StartWithPlayTime(1250, 600);
    // The thresholds are multiples of 600, and the first one beyond 1250 is 1800.
    EXPECT_DOUBLE_EQ(cash->nextTimeTreshold, 1800);
    EnterMap();
    const int before = Progress().PlayerCash;
    // Starts 0.1 seconds short, so the run of 0.2 crosses the threshold once.
    cash->playTime = 1799.9;
    Run(0.2f);
    EXPECT_EQ(Progress().PlayerCash, before + CashManager::PlayTimeBonus);
    // The tolerance allows for a next threshold counted from the frame that crossed 1800, slightly
    // after it.
    EXPECT_NEAR(cash->nextTimeTreshold, 1800 + 600, 0.2);
    EXPECT_EQ(StoredProgress().PlayerCash, before + CashManager::PlayTimeBonus)
        << "the bonus is saved at once";
    EXPECT_NEAR(StoredProgress().TotalPlayTime, 1800, 0.2);

    // From 0.5 seconds short, 0.4 is not enough; the further 0.2 makes 0.6 and brings the second
    // bonus.
    cash->playTime = cash->nextTimeTreshold - 0.5;
    Run(0.4f);
    EXPECT_EQ(Progress().PlayerCash, before + CashManager::PlayTimeBonus);
    Run(0.2f);
    EXPECT_EQ(Progress().PlayerCash, before + 2 * CashManager::PlayTimeBonus);
}

TEST_F(Cash, PlayTimeBonusMessageSaysHoursOnlyOnceThereAreSome) {
    struct Case {
        double seconds;
        const char* text;
    };
    // 61 minutes split into 1 hour and 1 minute, and 1445 minutes into 24 hours and 5, with no
    // step up to days. Under an hour the hours part is left out.
    const Case cases[] = {
        {61 * 60, "YOU'VE PLAYED FOR 1 HOURS AND 1 MINUTES!\n[sup][FFFFFFAA]EARNED +10,000 CR![-][/sup]"},
        {(24 * 60 + 5) * 60,
         "YOU'VE PLAYED FOR 24 HOURS AND 5 MINUTES!\n[sup][FFFFFFAA]EARNED +10,000 CR![-][/sup]"},
        {59 * 60, "YOU'VE PLAYED FOR 59 MINUTES!\n[sup][FFFFFFAA]EARNED +10,000 CR![-][/sup]"},
    };
    EnterMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Progress().PlayerCash = 0;  // no bike becomes affordable, so no second notice
        // One frame of a 60th of a second, about 0.017, is enough to cross the last 0.01.
        cash->playTime = c.seconds - 0.01;
        cash->nextTimeTreshold = c.seconds;
        Frame();
        EXPECT_EQ(LastMessage(), c.text);
    }
}

TEST_F(Cash, PlayTimeCountsOnlyWhileRidingInGame) {
    cash->rewardTimeInSeconds = 1e6f;
    cash->playTime = 0;
    Run(1);
    EXPECT_EQ(cash->playTime, 0) << "not in the garage";
    EnterMap();
    // Play time may already have advanced while the map was being entered, so the checks compare
    // against this value.
    const double entered = cash->playTime;
    Run(1);
    EXPECT_NEAR(cash->playTime - entered, 1, 0.02);
    GameManager::Instance->isCrashed = true;
    Run(1);
    EXPECT_NEAR(cash->playTime - entered, 1, 0.02) << "not after a crash";
    // Cleared again, so that the pause alone has to stop the count in the last step.
    GameManager::Instance->isCrashed = false;
    GameManager::Instance->SetPausedState(true);
    Run(1);
    EXPECT_NEAR(cash->playTime - entered, 1, 0.02) << "not while paused";
}

TEST_F(Cash, PlayTimeStillAdvancesAfterHundredsOfHours) {
    cash->rewardTimeInSeconds = 1e9f;
    EnterMap();
    // 600 hours: a float sum would no longer move by a 60th of a second.
    cash->playTime = 600.0 * 3600;
    // 600 hours are 2,160,000 seconds, where neighbouring float values lie 0.25 apart. Adding
    // 0.017 would round back to the same number, so the sum has to be kept as a double.
    Run(1);
    EXPECT_NEAR(cash->playTime, 600.0 * 3600 + 1, 0.02);
}

TEST_F(Cash, ARewardTimeOfZeroIsRefusedWithAClearMessage) {
    // With an interval of 0 there is no next threshold to work out, so the bonus is off while
    // counting goes on from the saved 100 seconds.
    StartWithPlayTime(100, 0);
    EXPECT_TRUE(Logged("rewardTimeInSeconds is 0; it must be above 0"));
    EnterMap();
    const int before = Progress().PlayerCash;
    Run(1);
    EXPECT_EQ(Progress().PlayerCash, before) << "no bonus, and no division by zero";
    EXPECT_GT(cash->playTime, 100) << "play time is still counted";
}

TEST_F(Cash, TheNextAffordableBikeIsAnnouncedOnce) {
    const auto& bikes = VehicleManager::Instance->bikes;
    ASSERT_GE(bikes.size(), 3u);
    // lastLocked points into the manager's own list of bikes, so it is compared by address.
    ASSERT_EQ(cash->lastLocked, &bikes[1]);
    EnterMap();
    // Leaves the balance 10,000 short, so the payment below just reaches the price.
    Progress().PlayerCash = static_cast<int>(bikes[1].bikePrice) - 10000;
    cash->AddCash(10000, true);
    // The flag is checked in memory and then in the store, as the notice has to be remembered in
    // later runs.
    EXPECT_TRUE(Progress().vehicleAlertedAsUnlockable[1]);
    EXPECT_TRUE(StoredProgress().vehicleAlertedAsUnlockable[1]);
    EXPECT_NE(LastMessage().find(bikes[1].bikeName), std::string::npos);
    EXPECT_TRUE(GameManager::Instance->BikeSelectFlash->enabled()) << "the bike-select button flashes";
    EXPECT_EQ(cash->lastLocked, &bikes[1]) << "still not owned";
}

TEST_F(Cash, NoNoticeOnceEveryLaterBikeIsOwned) {
    auto& owned = Progress().vehicleOwnership;
    // Starts at 1 and leaves the first bike's entry as it is.
    for (size_t id = 1; id < owned.size(); ++id) owned[id] = true;
    // Ownership was changed directly in the record, so the search has to be run again by hand.
    cash->FindLastLocked();
    EXPECT_EQ(cash->lastLocked, nullptr);
    Progress().PlayerCash = 0;
    // More than enough credits while lastLocked is null: the notice must be skipped, not looked up
    // through the pointer.
    cash->AddCash(1e7f, true);
    for (size_t id = 1; id < owned.size(); ++id) EXPECT_FALSE(Progress().vehicleAlertedAsUnlockable[id]);
}

}  // namespace
