// The bike and rider garage, the driving statistics and the stunt-jump validation, on the whole scene
// headless: what the screens show, what is paid and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/CashManager.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "scene/MainSceneFixture.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "ui/IngameMessageManager.h"
#include "ui/MessagePopupManager.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CustomiseItemHandler.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace vehicle_test {
namespace {

using testing_support::MainSceneFixture;

// Plays the garage, riding and workshop screens by calling VehicleManager as the buttons would,
// then reads the outcome from the widgets, the player's record and the preference store. Garage
// boots the scene and takes pointers to the manager and the live record; Riding adds a bare bike
// whose speed and grounding the tests set by hand; Workshop clears the item locks, gives credits
// and opens the paint category. Both derived fixtures must run Garage::SetUp first, because their
// own set-up uses the pointers it fills. Questions go through the one shared popup, so a test
// answers the open one before it reads the next.
class Garage : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        vehicles = VehicleManager::Instance;
        progress = &SaveDataManager::Instance->PlayerAnalytics;
    }

    // A closed popup reads as an empty string, so comparing this with a text also proves that the
    // popup is open; words left in the label from an earlier question cannot match.
    static std::string PopupBody() {
        const MessagePopupManager& popup = *MessagePopupManager::Instance;
        return popup.IsOpen() ? popup.BodyLabel->text() : "";
    }
    static std::string PopupTitle() {
        const MessagePopupManager& popup = *MessagePopupManager::Instance;
        return popup.IsOpen() ? popup.TitleLabel->text() : "";
    }
    // Presses the popup's button without looking whether it is open, so callers check the title or
    // body first, or test IsOpen as Buy does.
    static void Answer(bool yes) {
        if (yes)
            MessagePopupManager::Instance->OnYesClick();
        else
            MessagePopupManager::Instance->OnNoClick();
    }
    // Writes the balance straight into the live record and does not go through
    // CashManager::AddCash, so setting up a test raises no notice. Nothing is stored here either,
    // which lets a later change in StoredProgress be put down to the purchase.
    void SetCredits(int credits) { progress->PlayerCash = credits; }
    // The record as stored, to see what a purchase saved.
    static std::string StoredProgress() {
        // The text is compared whole, before and after a step, and its format is not looked at.
        return engine::PreferenceStore::Get().GetString("SavedData_Analytics");
    }

    VehicleManager* vehicles = nullptr;
    // Points into SaveDataManager's own record, not at a copy: what a test writes here is what the
    // manager reads next.
    AnalyticsStore* progress = nullptr;
};

TEST_F(Garage, BrowsingWrapsRoundBothEndsAndShowsTheBike) {
    const int last = static_cast<int>(vehicles->bikes.size()) - 1;
    // With fewer than three bikes the two ends would be neighbours or the same bike, and wrapping
    // could not be told from an ordinary step.
    ASSERT_GE(last, 2);
    vehicles->ChangeSelectedBike(-1);
    EXPECT_EQ(vehicles->activeBikeId, last);
    Frame();
    ASSERT_TRUE(vehicles->activeBikeConfig);
    // Compares the id carried by the model that was built, not the selection number, which could
    // change without a new model being loaded.
    EXPECT_EQ(vehicles->activeBikeConfig->bikeId, last) << "the bike on show is the one selected";
    EXPECT_EQ(vehicles->bikeSelectUI.nameLabel->text(), vehicles->bikes[size_t(last)].bikeName);
    vehicles->ChangeSelectedBike(1);
    EXPECT_EQ(vehicles->activeBikeId, 0);
    Frame();

    const int lastRider = static_cast<int>(vehicles->riders.size()) - 1;
    vehicles->ChangeSelectedRider(-1);
    EXPECT_EQ(vehicles->activeRiderId, lastRider);
    EXPECT_FALSE(vehicles->activeBikeTransform) << "the rider select shows the rider alone";
    ASSERT_TRUE(vehicles->activeRiderTransform);
    vehicles->ChangeSelectedRider(1);
    EXPECT_EQ(vehicles->activeRiderId, 0);
    const engine::Vector3 spawn = GameManager::Instance->SpawnPosition();
    EXPECT_NEAR(vehicles->activeRiderTransform->position().y, spawn.y + 0.15f, 1e-4f)
        << "raised off the floor";
}

TEST_F(Garage, AStatBarShowsOnlyAboveATenth) {
    struct Case {
        float stat;
        bool shown;
        const char* label;
    };
    // The limit itself is hidden: 0.1 shows no bar and 0.11 does. 0.125 is exact in binary, so
    // 12.5 is a true tie and goes to the even 12, where rounding halves up would give 13.
    const Case cases[] = {
        {0.1f, false, "SPEED | 10%"}, {0.11f, true, "SPEED | 11%"}, {0.125f, true, "SPEED | 12%"}};
    for (const Case& c : cases) {
        // Changes the manager's own catalogue entry, so the bike has to be loaded again before the
        // bar and label follow.
        vehicles->bikes[0].bikeSpeed = c.stat;
        vehicles->LoadSelectedVehicle();
        const engine::Widget& bar = *vehicles->bikeSelectUI.speedBarWidget;
        EXPECT_EQ(bar.gameObject().activeSelf(), c.shown) << c.stat;
        EXPECT_EQ(vehicles->bikeSelectUI.speedLabel->text(), c.label) << "halves round to even";
        if (c.shown) {
            // The bar's right edge sits at the stat as a fraction of the full width, so 0.11 fills
            // 11%. The edge of a hidden bar is left unchecked.
            EXPECT_FLOAT_EQ(bar.rightAnchor.relative, c.stat);
        }
    }
}

TEST_F(Garage, ABikeAtExactlyTheCreditsIsBoughtOnceAndOneCreditShortIsTold) {
    vehicles->ChangeSelectedBike(1);
    const BikeDefinition& bike = vehicles->bikes[1];
    const int price = static_cast<int>(bike.bikePrice);
    EXPECT_FALSE(vehicles->bikeSelectUI.continueButton->activeSelf());
    EXPECT_TRUE(vehicles->bikeSelectUI.unlockButton->activeSelf());

    // One below the price: the shortfall is price - (price - 1) = 1, the smallest that can be
    // told.
    SetCredits(price - 1);
    vehicles->ContinueSelectedBike();
    EXPECT_EQ(PopupBody(), "NEED AN EXTRA 1 CREDITS TO UNLOCK THE " + bike.bikeName);
    // The notice is answered here so that the next PopupBody reads the purchase question and not
    // this text.
    Answer(true);

    SetCredits(price);
    vehicles->ContinueSelectedBike();
    EXPECT_EQ(PopupTitle(), "UNLOCK THIS BIKE?");
    EXPECT_EQ(PopupBody(), "UNLOCK " + bike.bikeName + " NOW FOR :credit: 25,000?");
    // Taken after the credits are set and before the answer, so a difference afterwards comes from
    // the purchase.
    const std::string before = StoredProgress();
    Answer(true);
    // The balance equalled the price, so paying leaves exactly zero; equality has to count as
    // enough.
    EXPECT_EQ(progress->PlayerCash, 0);
    EXPECT_TRUE(vehicles->IsVehicleOwned(1));
    EXPECT_NE(StoredProgress(), before) << "the credits paid and the bike are stored at once";
    EXPECT_TRUE(vehicles->bikeSelectUI.continueButton->activeSelf()) << "shown as owned";
    // One bike was owned from the start and this purchase makes two.
    EXPECT_EQ(vehicles->GetTotalVehiclesOwned(), 2);

    // A second tap on the answer, or credits that came in since: never paid twice.
    SetCredits(price);
    // Calls the confirm step directly, with no question open, as a late second answer would. The
    // bike is already owned, so the refilled balance must stay whole.
    vehicles->ConfirmPurchaseSelectedBike();
    EXPECT_EQ(progress->PlayerCash, price);
    // Continuing selects it and goes on to the workshop.
    vehicles->ContinueSelectedBike();
    // The same call that asked for payment above now records the bike as the one in use, because
    // ownership decides which way ContinueSelectedBike goes.
    EXPECT_EQ(progress->LastUsedVehicleId, 1);
    EXPECT_EQ(ScreenManager::instance->activeScreen, Screen::BikeCustomise);
}

// The balance has to be checked again when the answer comes, not only when the question is asked.
// The question opens with 25,000 credits, 100 are left at the answer, and the shortfall told is
// 25,000 - 100 = 24,900.
TEST_F(Garage, AConfirmAfterTheCreditsWentIsRefusedWithTheShortfall) {
    vehicles->ChangeSelectedBike(1);
    SetCredits(static_cast<int>(vehicles->bikes[1].bikePrice));
    vehicles->ContinueSelectedBike();
    SetCredits(100);  // spent elsewhere while the question was open
    Answer(true);
    EXPECT_FALSE(vehicles->IsVehicleOwned(1));
    EXPECT_EQ(progress->PlayerCash, 100) << "never below zero";
    // rfind with position 0 matches at the start of the text or not at all, so this is a
    // starts-with test and the end of the sentence is left free.
    EXPECT_EQ(PopupBody().rfind("NEED AN EXTRA 24,900 CREDITS", 0), 0u) << PopupBody();
}

TEST_F(Garage, BuyingARiderStoresItAsTheRiderInUseAtOnce) {
    GameManager::Instance->GoRiderSelect();
    vehicles->ChangeSelectedRider(1);
    const RiderDefinition& rider = vehicles->riders[1];
    // Five credits over the price, so the balance left shows that exactly the price was taken:
    // 15,005 - 15,000 = 5.
    SetCredits(static_cast<int>(rider.riderPrice) + 5);
    EXPECT_EQ(vehicles->riderSelectUI.priceLabel->text(), ":credit: 15,000");
    vehicles->ContinueSelectedRider();
    EXPECT_EQ(PopupTitle(), "UNLOCK THIS RIDER?");
    Answer(true);
    EXPECT_TRUE(vehicles->IsRiderOwned(1));
    // Answering the question is enough to put the rider in use; ContinueSelectedRider is not
    // called a second time first.
    EXPECT_EQ(progress->LastUsedRiderId, 1);
    EXPECT_EQ(progress->PlayerCash, 5);
    EXPECT_TRUE(vehicles->riderSelectUI.continueButton->activeSelf());
    // With no credits the shortfall told is the next rider's whole price, 40,000.
    SetCredits(0);
    vehicles->ChangeSelectedRider(1);
    vehicles->ContinueSelectedRider();
    EXPECT_EQ(PopupBody(), "NEED AN EXTRA 40,000 CREDITS TO UNLOCK " + vehicles->riders[2].riderName);
}

TEST_F(Garage, TheAffordableNoticeComesOncePerBike) {
    CashManager& cash = *CashManager::Instance();
    SetCredits(0);
    // Starting from zero, this brings the balance to exactly the price, the lowest at which the
    // notice is due. AddCash is used in place of SetCredits because the notice comes with earning.
    cash.AddCash(vehicles->bikes[1].bikePrice, true);
    const std::string notice = IngameMessageManager::Instance->MessageLabel->text();
    EXPECT_NE(notice.find("YOU CAN NOW UNLOCK THE " + vehicles->bikes[1].bikeName), std::string::npos)
        << notice;
    EXPECT_TRUE(vehicles->HasPlayerBeenNotifiedVehicleAvailable(1));
    // Queue and label are both emptied, so whatever turns up in either afterwards was raised by
    // the second AddCash.
    IngameMessageManager::Instance->MessageQueue.clear();
    IngameMessageManager::Instance->MessageLabel->SetText("");
    // The bike is still affordable with one credit more, so only the remembered notification keeps
    // the message from coming again.
    cash.AddCash(1, true);
    EXPECT_EQ(IngameMessageManager::Instance->MessageLabel->text(), "") << "told once";
    EXPECT_TRUE(IngameMessageManager::Instance->MessageQueue.empty());
}

// ---- the playable bike's statistics --------------------------------------------------------------

class Riding : public Garage {
protected:
    // Builds a stand-alone BikeControl on an empty object and registers it as the active bike, so
    // the statistics can be tested without entering a city. The tests write Speed and Grounded
    // themselves.
    void SetUp() override {
        Garage::SetUp();
        engine::GameObject* container = engine::GameObject::Create("Test Bike");
        bike = container->AddComponent<BikeControl>();
        bike->bikeData.Container = container;
        bike->bikeData.BikeControl = bike;
        vehicles->activeBikeControl = bike;
    }
    static std::string Message() { return IngameMessageManager::Instance->MessageLabel->text(); }

    BikeControl* bike = nullptr;
};

TEST_F(Riding, TheSpeedometerShowsTheSpeedAndItsNeedleStopsAtFullScale) {
    struct Case {
        int speed;
        const char* label;
        float needle;  // degrees about z
    };
    // The needle turns 0.52 degrees for each mph, from 52 at rest through 0 at 100 mph. Reversing
    // at 10 mph uses the size of the speed: 52 - 5.2 = 46.8. At 250 the sum would be 52 - 130 =
    // -78, so the needle is held at -52, which it reaches at 200.
    const Case cases[] = {
        {0, "0 MPH", 52}, {-10, "10 MPH", 46.8f}, {100, "100 MPH", 0}, {250, "250 MPH", -52}};
    for (const Case& c : cases) {
        vehicles->UpdateSpeedometer(c.speed);
        // LastSpeed keeps the sign, so -10 is remembered as -10 although the label reads 10 MPH.
        EXPECT_EQ(vehicles->LastSpeed, c.speed);
        EXPECT_EQ(vehicles->IngameSpeedometerLabel->text(), c.label);
        float z = vehicles->IngameSpeedometerNeedleTransform->localEulerAngles().z;
        // Euler angles may come back between 0 and 360, where -52 reads as 308; this brings them
        // to the signed range the table uses.
        if (z > 180) z -= 360;
        EXPECT_NEAR(z, c.needle, 0.01f) << c.speed;
    }
}

TEST_F(Riding, MilesAndFuelFollowTheSpeedOnlyInGame) {
    FuelManager& fuel = *FuelManager::Instance;
    fuel.ResetFuel();
    // The full tank is the baseline, so the check below does not depend on the tank's size.
    const float tank = fuel.RemainingFuel;
    bike->Speed = 60;
    Run(1.0f);
    EXPECT_FLOAT_EQ(vehicles->TotalDriveDistanceSession, 0) << "not counted in the garage";

    ScreenManager::instance->SetScreen(Screen::Ingame, true, true);
    // 60 mph is a sixtieth of a mile per second, so six seconds add 6 / 60 = 0.1 to the session
    // and take the same 0.1 from the tank.
    Run(6.0f, 0.05f);  // 60 mph for six seconds: a tenth of a mile
    EXPECT_NEAR(vehicles->TotalDriveDistanceSession, 0.1f, 1e-3f);
    EXPECT_NEAR(fuel.RemainingFuel, tank - 0.1f, 1e-3f) << "the tank is measured in miles";
    EXPECT_EQ(vehicles->LastSpeed, 60);
    EXPECT_EQ(vehicles->IngameSpeedometerLabel->text(), "60 MPH");
}

// Between two and four million, neighbouring floats lie 0.25 apart. A step here is 200 / 3600 *
// 0.02, about 0.0011 miles, far below half that gap, so adding each step straight to the float
// would leave it unchanged. Small steps have to be gathered elsewhere until they count.
TEST_F(Riding, TheTotalKeepsGrowingAfterMillionsOfMiles) {
    // At this size a float no longer notices a frame's worth of miles; the sum must not stall.
    vehicles->TotalDriveDistance = 4.0e6f;
    bike->Speed = 200;
    ScreenManager::instance->SetScreen(Screen::Ingame, true, true);
    Run(36.0f, 0.02f);  // two miles, in steps of a thousandth
    // Half a mile of tolerance is two float steps at this size; a stalled total would miss by the
    // full two miles.
    EXPECT_NEAR(vehicles->TotalDriveDistance, 4.0e6f + 2, 0.5f);
    vehicles->SaveDriveDistance();
    EXPECT_FLOAT_EQ(engine::PreferenceStore::Get().GetFloat("DriveDistance"), vehicles->TotalDriveDistance);
}

TEST_F(Riding, AStuntJumpPaysOnlyAfterLandingAndStayingUpForThreeSeconds) {
    GameManager& game = *GameManager::Instance;
    // The bike must be in the air before the jump is triggered, because the three seconds are to
    // start at the landing.
    bike->Grounded = false;
    vehicles->DoValidateJump(4);
    EXPECT_TRUE(vehicles->isJumpValidationActive);
    vehicles->DoValidateJump(5);  // a second trigger while this one runs is ignored
    Run(1.0f);
    bike->Grounded = true;
    // 2.9 seconds after landing the check must still be running, and the 0.2 that follow take it
    // past three. The second spent in the air does not count towards the wait.
    Run(2.9f);
    EXPECT_TRUE(vehicles->isJumpValidationActive) << "still waiting out the three seconds";
    Run(0.2f);
    EXPECT_FALSE(vehicles->isJumpValidationActive);
    EXPECT_EQ(Message().find("JUMP FAILED"), std::string::npos) << "a good landing is not a failure";
    EXPECT_NE(Message().find("Stunt Jumps Completed!"), std::string::npos) << "it is paid and told";
    IngameMessageManager::Instance->MessageQueue.clear();
    IngameMessageManager::Instance->MessageLabel->SetText("");
    // Without this the earlier message would still hold the line, and the failure text below might
    // wait in the queue while the label is read.
    IngameMessageManager::Instance->IsMessageVisible = false;  // the line is free again

    // Crashed before landing: fails at once.
    bike->Grounded = false;
    vehicles->DoValidateJump(4);
    // Leaves the validation waiting in the air for a moment, so the crash reaches it in the middle
    // of its work and not at its start.
    Run(0.2f);
    game.isCrashed = true;
    Frame();
    Frame();
    EXPECT_FALSE(vehicles->isJumpValidationActive);
    // The pattern begins with the end of the line above, so it also checks that the failure stands
    // on its own line under a text that closes with an exclamation mark.
    EXPECT_NE(Message().find("!\n[sup][FFFFFFAA]JUMP FAILED, TRY AGAIN![-][/sup]"), std::string::npos)
        << Message();
    game.isCrashed = false;
}

// The validation outlives the frame it was started in, so the bike can vanish under it. It must
// then clear its flag, or DoValidateJump would ignore the jumps that follow, and it must not
// report a failure.
TEST_F(Riding, AJumpOnABikeThatIsGoneEndsQuietly) {
    bike->Grounded = false;
    vehicles->DoValidateJump(4);
    engine::Destroy(&bike->gameObject());
    Run(0.2f);
    EXPECT_FALSE(vehicles->isJumpValidationActive) << "the flag never stays set";
    EXPECT_EQ(Message().find("JUMP FAILED"), std::string::npos);
}

}  // namespace
}  // namespace vehicle_test

namespace vehicle_test {
namespace {

using Category = VehicleManager::CustomisationCategory;

// The workshop on the first bike (red by default), every item free of locks unless a test sets one.
class Workshop : public Garage {
protected:
    // The locks are cleared before the category is opened, since the item widgets take their lock
    // state when SetCustomisationCategory builds them. The credits are a round 100,000 so that a
    // 2,000 paint leaves an easily read 98,000.
    void SetUp() override {
        Garage::SetUp();
        for (auto& paint : vehicles->paintUpgrades)
            paint.requiredJumps = paint.requiredStars = paint.requiredTrophies = 0;
        for (auto& glow : vehicles->underglowUpgradeData)
            glow.requiredJumps = glow.requiredStars = glow.requiredTrophies = 0;
        SetCredits(100000);
        GameManager::Instance->GoWorkshop();
        vehicles->SetCustomisationCategory(Category::Paint);
    }
    const VehicleManager::BikeCustomiseUI& ui() const { return vehicles->bikeCustomiseUI; }
    // An empty handle counts as not shown, so callers need no null check of their own.
    bool Shown(const engine::Handle<engine::GameObject>& object) const {
        return object && object->activeSelf();
    }
    // The colour the bike's painted parts are drawn in.
    engine::Color PaintOnBike() const {
        // Reads the colour from the material on the model's renderer, found through the recolour
        // entry's first slot, so a preview that changed only the manager's state would not pass.
        // An empty list makes at() throw.
        const BikeRecolorData& body = vehicles->activeBikeConfig->bikeRecolorData.at(0);
        return body.renderer->sharedMaterials().at(size_t(body.materialSlots.at(0)))->color();
    }
    // Clicks an item and buys it, answering the purchase question.
    void Buy(int item) {
        vehicles->OnCustomisationItemClicked(item);
        vehicles->PurchaseSelectedUpgrade();
        // A free item is equipped without a question, so there may be no popup to answer. One
        // popup at most is answered; another that the answer opens stays open for the test to
        // read.
        if (MessagePopupManager::Instance->IsOpen()) Answer(true);
    }
};

TEST_F(Workshop, TheEquippedItemHasNoChooseButtonAndThePaintShowsOnTheBike) {
    EXPECT_EQ(vehicles->activeUpgradeItems.size(), vehicles->paintUpgrades.size());
    EXPECT_TRUE(Shown(ui().activeCustomisationItemPanelObj));
    // The id is asked for and not taken from the record, which holds -1 until something has been
    // equipped.
    vehicles->OnCustomisationItemClicked(vehicles->GetEquippedItemId(Category::Paint));
    EXPECT_FALSE(Shown(ui().chooseButton));
    EXPECT_FALSE(Shown(ui().undoButton));
    EXPECT_TRUE(Shown(ui().shareButton));

    vehicles->OnCustomisationItemClicked(1);
    EXPECT_TRUE(Shown(ui().chooseButton));
    EXPECT_EQ(ui().chooseTitleLabel->text(), "PAINT IT!");
    EXPECT_EQ(ui().choosePriceLabel->text(), ":credit: 2,000");
    EXPECT_EQ(PaintOnBike(), vehicles->paintUpgrades[1].paintColor) << "previewed on the bike";
    // Undo puts back the equipped paint and ends the preview, so the choose button goes with it.
    vehicles->UndoSelectedUpgrade();
    EXPECT_EQ(PaintOnBike(), vehicles->paintUpgrades[0].paintColor);
    EXPECT_FALSE(Shown(ui().chooseButton));
}

TEST_F(Workshop, ItemsArePaidOnEachChoiceAndTheDefaultPaintIsFree) {
    Buy(1);
    EXPECT_EQ(progress->PlayerCash, 98000);
    // The equipped ids are kept per bike; index 0 is the bike in the workshop, and the value is
    // the paint.
    EXPECT_EQ(progress->equippedPaintId[0], 1);
    EXPECT_FALSE(vehicles->isUnownedUpgradeSelected);
    // A repeated confirm finds nothing unbought selected: no second charge.
    vehicles->ConfirmPurchaseSelectedUpgrade();
    EXPECT_EQ(progress->PlayerCash, 98000);

    // Paint 2 replaces paint 1 on the bike, so that paint 1 becomes an item paid for earlier but
    // no longer equipped.
    Buy(2);
    vehicles->OnCustomisationItemClicked(1);
    EXPECT_EQ(ui().choosePriceLabel->text(), ":credit: 2,000") << "an earlier item costs its price again";
    vehicles->PurchaseSelectedUpgrade();
    EXPECT_EQ(PopupBody(), "ARE YOU SURE YOU WANT TO PURCHASE THIS PAINT FOR :credit: 2,000?");
    // Declining charges nothing, and the test can go on to another item of the same category.
    Answer(false);

    vehicles->OnCustomisationItemClicked(0);
    EXPECT_EQ(ui().choosePriceLabel->text(), "FREE!");
    const int credits = progress->PlayerCash;
    const std::string before = StoredProgress();
    vehicles->PurchaseSelectedUpgrade();
    EXPECT_FALSE(MessagePopupManager::Instance->IsOpen()) << "nothing to ask for a free item";
    EXPECT_EQ(progress->PlayerCash, credits);
    EXPECT_EQ(progress->equippedPaintId[0], 0);
    EXPECT_NE(StoredProgress(), before) << "the equipped item is stored at once";
}

TEST_F(Workshop, AShortBalanceIsToldAndNothingIsEquipped) {
    SetCredits(500);
    Buy(1);
    // 2,000 - 500 = 1,500. Buy has already answered one popup, so this is the one still open after
    // that answer.
    EXPECT_EQ(PopupBody(), "NEED AN EXTRA 1,500 CREDITS FOR PAINT!");
    EXPECT_EQ(progress->PlayerCash, 500);
    // -1 means that nothing was ever chosen. It differs from 0, which choosing the default paint
    // stores.
    EXPECT_EQ(progress->equippedPaintId[0], -1);
}

TEST_F(Workshop, ALockedItemShowsItsObjectivesInThirds) {
    vehicles->paintUpgrades[3].requiredJumps = 3;
    vehicles->paintUpgrades[3].requiredStars = 2;
    const auto& collectables = CollectableManager::instance->collectables;
    // Looks up a stunt jump by type, because its id depends on the order of the collectables; that
    // id is also its place in the player's record.
    const auto jump = std::find_if(collectables.begin(), collectables.end(), [](const auto& c) {
        return c.type == CollectableManager::CollectableType::StuntJump;
    });
    ASSERT_NE(jump, collectables.end());
    progress->collectables.at(size_t(jump->id)) = true;
    // Opening the category again rebuilds the items with the requirements and progress just set.
    vehicles->SetCustomisationCategory(Category::Paint);
    EXPECT_TRUE(vehicles->activeUpgradeItems[3]->statusOverlay->activeSelf()) << "the lock shows on the item";
    EXPECT_FALSE(vehicles->activeUpgradeItems[1]->statusOverlay->activeSelf());

    vehicles->OnCustomisationItemClicked(3);
    EXPECT_TRUE(vehicles->isLockedUpgradeSelected);
    EXPECT_TRUE(Shown(ui().lockReasonContainer));
    EXPECT_FALSE(Shown(ui().chooseButton));
    EXPECT_EQ(ui().lockReasonTitleLabel->text(), "COMPLETE OBJECTIVES TO UNLOCK!");
    // One jump done of three needed fills a third of the bar. No stars of two gives 0, and a
    // requirement of zero shows a full bar, so the share must not be worked out by dividing by
    // zero.
    EXPECT_NEAR(ui().lockReasonStuntJumpsBar->rightAnchor.relative, 1.0f / 3, 1e-5f);
    EXPECT_EQ(ui().lockReasonStuntJumpsValueLabel->text(), "1/3");
    EXPECT_FLOAT_EQ(ui().lockReasonStarsBar->rightAnchor.relative, 0);
    EXPECT_EQ(ui().lockReasonStarsValueLabel->text(), "0/2");
    EXPECT_FLOAT_EQ(ui().lockReasonTrophiesBar->rightAnchor.relative, 1) << "nothing needed";

    // Leaving for another category drops a locked preview without asking.
    vehicles->SetCustomisationCategory(Category::Wheels);
    EXPECT_FALSE(MessagePopupManager::Instance->IsOpen());
    EXPECT_EQ(vehicles->activeCustomisationCategory, Category::Wheels);
    EXPECT_EQ(PaintOnBike(), vehicles->paintUpgrades[0].paintColor);
}

// A category change with an unbought preview is held back until the question is answered. The
// second button undoes the preview and then carries out the change first asked for, so the test
// does not ask for it again.
TEST_F(Workshop, LeavingAnUnboughtPreviewAsksAndUndoSwitches) {
    vehicles->OnCustomisationItemClicked(2);
    vehicles->SetCustomisationCategory(Category::Underglow);
    EXPECT_EQ(PopupTitle(), "YOU HAVEN'T PURCHASED THE SELECTED PAINT!");
    EXPECT_EQ(vehicles->activeCustomisationCategory, Category::Paint) << "asks first";
    Answer(false);  // "UNDO PAINT"
    EXPECT_EQ(vehicles->activeCustomisationCategory, Category::Underglow);
    EXPECT_EQ(PaintOnBike(), vehicles->paintUpgrades[0].paintColor);
    EXPECT_EQ(vehicles->activeUpgradeItems.size(), vehicles->underglowUpgradeData.size());
}

TEST_F(Workshop, ComingSoonCategoriesLeaveTheOpenOneAsItWas) {
    struct Case {
        Category category;
        const char* title;
    };
    for (const Case& c : {Case{Category::Decals, "BIKE SKINS COMING SOON!"},
                          Case{Category::StatUpgrades, "BIKE STAT UPGRADES COMING SOON!"}}) {
        vehicles->SetCustomisationCategory(c.category);
        EXPECT_EQ(PopupTitle(), c.title);
        // Dismisses the notice, so the title read in the next round belongs to that round's
        // category.
        Answer(true);
        EXPECT_EQ(vehicles->activeCustomisationCategory, Category::Paint);
        EXPECT_EQ(vehicles->activeUpgradeItems.size(), vehicles->paintUpgrades.size());
    }
}

TEST_F(Workshop, WheelsAndUnderglowGoOnTheBikeAndUnderglowZeroTakesItOff) {
    vehicles->SetCustomisationCategory(Category::Wheels);
    // Kept only to compare addresses; the old wheel may be destroyed by the change, so this
    // pointer is not followed later.
    const engine::GameObject* stock = vehicles->activeFrontWheel.get();
    ASSERT_NE(stock, nullptr);
    vehicles->OnCustomisationItemClicked(2);
    Frame();
    ASSERT_TRUE(vehicles->activeFrontWheel);
    EXPECT_NE(vehicles->activeFrontWheel.get(), stock);
    EXPECT_EQ(vehicles->activeFrontWheel->transform().parent(),
              vehicles->activeBikeConfig->frontWheelSpawnTransform.get());
    EXPECT_EQ(vehicles->activeRearWheel->transform().parent(),
              vehicles->activeBikeConfig->rearWheelSpawnTransform.get());
    // Ends the wheel preview first, otherwise the switch to the underglow would stop at the
    // question about an unbought item.
    vehicles->UndoSelectedUpgrade();

    vehicles->SetCustomisationCategory(Category::Underglow);
    EXPECT_FALSE(vehicles->activeUnderglow) << "no underglow to begin with";
    Buy(1);
    ASSERT_TRUE(vehicles->activeUnderglow);
    EXPECT_EQ(progress->equippedUnderglowId[0], 1);
    const engine::Light* light = vehicles->activeUnderglow->GetComponent<engine::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->color, vehicles->underglowUpgradeData[1].underglowTemplateObj->color);
    // Item 0 is a choice of its own, meaning no underglow: it takes the light off and is stored as
    // 0, not as the -1 of a bike never fitted.
    Buy(0);
    Frame();
    EXPECT_FALSE(vehicles->activeUnderglow);
    EXPECT_EQ(progress->equippedUnderglowId[0], 0);

    // Loading the bike again puts the equipped items back on.
    vehicles->SetCustomisationCategory(Category::Paint);
    Buy(1);
    // Going to the next bike and back loads the first one anew, so the paint read below was put on
    // from the record and is not left over from the preview.
    vehicles->ChangeSelectedBike(1);
    vehicles->ChangeSelectedBike(-1);
    EXPECT_EQ(PaintOnBike(), vehicles->paintUpgrades[1].paintColor);
}

}  // namespace
}  // namespace vehicle_test

namespace vehicle_test {
namespace {

// Entering a city builds the selected bike with its rider as the playable bike at the spawn point.
TEST_F(Garage, EnteringACityBuildsThePlayableBikeWithItsRiderAtTheSpawnPoint) {
    progress->LastUsedRiderId = 0;
    GameManager& game = *GameManager::Instance;
    game.EnterGame(0);
    // EnterGame does not finish the bike by the time it returns, so the test waits up to five
    // seconds for its control before it looks at anything else.
    ASSERT_TRUE(RunUntil([] { return VehicleManager::Instance->activeBikeControl.get() != nullptr; }, 5));
    Frame();
    const VehicleData* vehicle = vehicles->GetActiveVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->SelfRigidbody) << "the physics is built on the model";
    EXPECT_FALSE(vehicles->lastLoadedBikeWasInGarage);
    const BikeConfig& bike = *vehicles->activeBikeConfig;
    EXPECT_LT(engine::Vector3::Distance(bike.transform().position(), game.SpawnPositions[0]->position()),
              0.5f);
    // Searching from the spawn point and not from the bike's root proves where the rider hangs,
    // not merely that there is one.
    const RiderConfig* rider = bike.riderSpawnTransform->gameObject().GetComponentInChildren<RiderConfig>();
    ASSERT_NE(rider, nullptr) << "the rider sits under the rider spawn point";
    EXPECT_EQ(rider->riderTransform->localPosition(), engine::Vector3::zero) << "hips on the seat";
    ASSERT_TRUE(vehicles->activeFrontWheel) << "the equipped wheels are on";
    // Both wheels are checked because each has a renderer of its own that must be marked as drawn
    // by the combined model; otherwise a wheel would be drawn twice or apart from the bike.
    for (const engine::GameObject* wheel :
         {vehicles->activeFrontWheel.get(), vehicles->activeRearWheel.get()}) {
        const auto* renderer = wheel->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->drawnByCombined()) << wheel->name << " is drawn with the bike's model";
    }
    // Exactly one entry: the playable bike is watched by the traffic and the garage's bike has
    // left nothing behind.
    EXPECT_EQ(TrafficLaneManagerRuntime::Instance->trafficMonitoredTransforms.size(), 1u);
    EXPECT_TRUE(engine::PreferenceStore::Get().HasKey("DriveDistance")) << "stored when the bike is built";
}

}  // namespace
}  // namespace vehicle_test
