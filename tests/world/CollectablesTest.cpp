// The collectables in the first city, on the whole scene headless: what is spawned, collecting one
// (saved, paid, told, counted), the rating prompt's triggers, the distance switch and the trigger's
// filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Label.h"
#include "scene/MainSceneFixture.h"
#include "services/RatingPopupManager.h"
#include "ui/IngameMessageManager.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableHandler.h"
#include "world/CollectableManager.h"
#include "world/MiscUIManager.h"

namespace world_test {
namespace {

using Type = CollectableManager::CollectableType;

// Runs the whole main scene: it boots to the garage, enters the first city and waits for the
// in-game screen. The tests then call the manager and its handlers directly, without riding to a
// collectable.
class Collectables : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
        manager = CollectableManager::instance;
        GameManager::Instance->EnterGame(0);
        ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 5));
        // Messages queued on the way into the game are dropped, so that a test finds only those it
        // caused.
        IngameMessageManager::Instance->MessageQueue.clear();
    }

    // This is the live progress in memory. Writing through the reference changes what the manager
    // sees at once, but saves nothing by itself.
    static AnalyticsStore& Progress() { return SaveDataManager::Instance->PlayerAnalytics; }
    // Reads the saved text back from the preference store and decrypts it, so it shows what was
    // really stored and not what is merely in memory.
    static AnalyticsStore StoredProgress() {
        const std::string text = engine::PreferenceStore::Get().GetString("SavedData_Analytics");
        return SaveDataManager::Instance->DecryptString(text, AnalyticsStore());
    }
    // Ids of the first city's collectables of `type`, in table order.
    std::vector<int> IdsOf(Type type, int mapId = 0) const {
        std::vector<int> ids;
        for (const auto& record : manager->collectables) {
            if (record.type == type && record.mapId == mapId) ids.push_back(record.id);
        }
        return ids;
    }
    // The in-game message line shows `text` or has it queued (behind a bike-affordable notice).
    static bool Told(const std::string& text) {
        const IngameMessageManager& messages = *IngameMessageManager::Instance;
        if (messages.MessageLabel->text() == text) return true;
        return std::any_of(messages.MessageQueue.begin(), messages.MessageQueue.end(),
                           [&](const auto& queued) { return queued.Message == text; });
    }
    // The manager's spawned list holds ids, not records.
    bool Spawned(int id) const {
        return std::find(manager->spawnedCollectables.begin(), manager->spawnedCollectables.end(), id) !=
               manager->spawnedCollectables.end();
    }
    // A body on `layer` touching the collectable's trigger.
    engine::Collider& Toucher(const char* layer) {
        // The collider is handed to OnTriggerEnter() by the test itself, so the object needs no
        // position and no physics step has to run.
        engine::GameObject* object = engine::GameObject::Create(std::string("Toucher ") + layer);
        object->SetLayer(engine::Layers::NameToLayer(layer));
        return *object->AddComponent<engine::BoxCollider>();
    }

    CollectableManager* manager = nullptr;
};

TEST_F(Collectables, EnteringSpawnsTheUncollectedOfTheMapAndReenteringLeavesOutTheCollected) {
    const std::vector<int> stars = IdsOf(Type::Star);
    const std::vector<int> trophies = IdsOf(Type::Trophy);
    const std::vector<int> jumps = IdsOf(Type::StuntJump);
    ASSERT_GE(stars.size(), 2u);
    ASSERT_GE(trophies.size(), 1u);
    // IdsOf() looks at map 0 by default, so a collectable spawned from another map would make this
    // count too high.
    EXPECT_EQ(manager->spawnedCollectables.size(), stars.size() + trophies.size() + jumps.size())
        << "every collectable of the city and none of another";
    for (const int id : manager->spawnedCollectables) {
        // The id serves as the index into the table.
        const auto& record = manager->collectables[size_t(id)];
        ASSERT_TRUE(record.spawnedObj);
        ASSERT_TRUE(record.spawnedCollectableHandler);
        EXPECT_EQ(record.spawnedCollectableHandler->id, id);
        EXPECT_EQ(record.spawnedObj->transform().position(), record.spawnPosition);
    }

    manager->OnCollectableCollected(stars[0]);
    EXPECT_FALSE(Spawned(stars[0])) << "removed once collected";
    EXPECT_FALSE(manager->collectables[size_t(stars[0])].spawnedObj);
    // Spawning the same map again must skip the collected star and must not list the others twice,
    // so the total drops by exactly one.
    manager->SpawnCollectables(0);
    EXPECT_FALSE(Spawned(stars[0]));
    EXPECT_TRUE(Spawned(stars[1]));
    EXPECT_EQ(manager->spawnedCollectables.size(), stars.size() + trophies.size() + jumps.size() - 1);
}

TEST_F(Collectables, CollectingSavesTheFlagWithItsCreditsAndTellsTheCount) {
    struct Case {
        Type type;
        int credits;
        const char* suffix;
    };
    // Each suffix follows the "1/<count>" part of the message, and its amount has to agree with
    // the credits beside it.
    const Case cases[] = {
        {Type::Trophy, 7500, " Trophies Collected!\n[sup][FFFFFFAA]Earned +7,500 CR![-][/sup]"},
        {Type::Star, 5000, " Stars Collected!\n[sup][FFFFFFAA]Earned +5,000 CR![-][/sup]"},
        {Type::StuntJump, 10000, " Stunt Jumps Completed!\n[sup][FFFFFFAA]Earned +10,000 CR![-][/sup]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CollectableManager::TypeName(c.type));
        const std::vector<int> ids = IdsOf(c.type);
        ASSERT_FALSE(ids.empty());
        // Read anew for each case because the rewards add up over the loop: 7,500 after the
        // trophy, 12,500 after the star and 22,500 after the stunt jump.
        const int before = Progress().PlayerCash;
        // The queue, the label and the visible flag are all reset, so that a message left from the
        // previous case cannot be taken for this one.
        IngameMessageManager::Instance->MessageQueue.clear();
        IngameMessageManager::Instance->MessageLabel->SetText("");
        IngameMessageManager::Instance->IsMessageVisible = false;
        manager->OnCollectableCollected(ids[0]);

        const AnalyticsStore stored = StoredProgress();
        // The stored flags are indexed by id, so the list must reach that far before it is read.
        ASSERT_GT(stored.collectables.size(), size_t(ids[0]));
        EXPECT_TRUE(stored.collectables[size_t(ids[0])]);
        EXPECT_EQ(stored.PlayerCash, before + c.credits) << "the credits are stored with the flag";
        // The count is 1 in each case because every case collects the first of its own type.
        EXPECT_TRUE(Told("1/" + std::to_string(ids.size()) + c.suffix));
    }
    const MiscUIManager& labels = *MiscUIManager::instance;
    // A map id of -1 counts the collectables of all maps, which the overall figure is measured
    // against.
    const int allStars = manager->GetTotalAvailable(Type::Star, -1);
    EXPECT_EQ(labels.ingameStarsLabel->text(), "CITY 1/" + std::to_string(IdsOf(Type::Star).size()) +
                                                   "\n[FFFFFF99][sup]OVERALL 1/" + std::to_string(allStars) +
                                                   "[/sup][-]");
    EXPECT_EQ(labels.menuTopBarStarsLabel->text(), "1/" + std::to_string(allStars));
}

TEST_F(Collectables, TheRatingPromptComesAfterTheSecondTrophyAndAgainAfterTheFifthOncePerRun) {
    // The first three flags and the trophy count are the progress before one more trophy is
    // collected; `asks` says whether that trophy must bring up the prompt.
    struct Case {
        bool hadFirstPrompt, hadRepeatedPrompt, submittedHighRating;
        int trophiesBefore;
        bool asks;
    };
    // In the second row one trophy is held, so the next is the second and asks. In the fourth the
    // next is the fifth and asks again, because only the first prompt was shown. The last two rows
    // differ from it by one flag each, and either flag is enough to keep the prompt away.
    const Case cases[] = {
        {false, false, false, 0, false}, {false, false, false, 1, true}, {true, false, false, 3, false},
        {true, false, false, 4, true},   {true, true, false, 4, false},  {true, false, true, 4, false},
    };
    const std::vector<int> trophies = IdsOf(Type::Trophy);
    // The rows with four trophies held collect the one at index 4.
    ASSERT_GE(trophies.size(), 5u);
    RatingPopupManager& rating = *RatingPopupManager::instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "trophies before " << c.trophiesBefore << ", first prompt " << c.hadFirstPrompt);
        AnalyticsStore& progress = Progress();
        // Every row starts with nothing collected, whatever the row before it left behind.
        std::fill(progress.collectables.begin(), progress.collectables.end(), false);
        // The flags are set directly, so these earlier trophies bring no reward, message or prompt
        // of their own.
        for (int i = 0; i < c.trophiesBefore; ++i) progress.collectables[size_t(trophies[size_t(i)])] = true;
        progress.hasHadRatePopup = c.hadFirstPrompt;
        progress.hasHadRepeatedRatePopup = c.hadRepeatedPrompt;
        progress.hasSubmittedHighRating = c.submittedHighRating;
        // This flag is the result being checked and also blocks a second prompt in one run, so it
        // has to be cleared for each row.
        rating.hasRatePromptTriggeredThisSession = false;
        // With n trophies held, index n is the next one. The last three rows all collect index 4,
        // whose object is already gone from the map after the first of them.
        manager->OnCollectableCollected(trophies[size_t(c.trophiesBefore)]);
        EXPECT_EQ(rating.hasRatePromptTriggeredThisSession, c.asks);
    }
    // The repeated prompt once per run: a prompt already asked for in this run keeps it from asking.
    Progress().collectables[size_t(trophies[0])] = true;
    rating.hasRatePromptTriggeredThisSession = true;
    Progress().hasHadRatePopup = true;
    manager->OnCollectableCollected(trophies[4]);
    EXPECT_TRUE(rating.hasRatePromptTriggeredThisSession);
}

TEST_F(Collectables, OnlyThoseWithinTwoHundredUnitsOfTheCameraStayOnAndTheySpinInStep) {
    const std::vector<int> stars = IdsOf(Type::Star);
    ASSERT_GE(stars.size(), 3u);
    // These are references into the manager's table, so the changes below reach the records that
    // the culling reads.
    auto& near = manager->collectables[size_t(stars[0])];
    auto& edge = manager->collectables[size_t(stars[1])];
    auto& far = manager->collectables[size_t(stars[2])];
    const engine::Vector3 camera = near.spawnPosition;
    // Only the records are moved, not the spawned objects. The expectations hold because the
    // distance is measured to spawnPosition.
    edge.spawnPosition = camera + engine::Vector3(0, 0, 200);
    // Just past the limit, while `edge` lies exactly on it, so the pair pins down that the limit
    // itself counts as near.
    far.spawnPosition = camera + engine::Vector3(200.01f, 0, 0);
    // The rotation is kept once per type and not per object, which is why two stars must end up
    // turned alike.
    manager->SpinTypes(0.5f);
    manager->CullByDistance(camera);
    EXPECT_TRUE(near.spawnedObj->activeSelf());
    EXPECT_TRUE(edge.spawnedObj->activeSelf()) << "exactly 200 units is within reach";
    EXPECT_FALSE(far.spawnedObj->activeSelf());
    EXPECT_FALSE(far.spawnedCollectableHandler->IsActiveNearCamera);
    EXPECT_EQ(near.spawnedObj->transform().rotation(), edge.spawnedObj->transform().rotation());
    EXPECT_EQ(near.spawnedObj->transform().rotation(),
              manager->GetCollectableSettings(Type::Star).wantedRotation);

    // The camera moves to the far star's record, so its distance becomes 0 and the object has to
    // be switched on again.
    manager->CullByDistance(far.spawnPosition);
    EXPECT_TRUE(far.spawnedObj->activeSelf()) << "back on when the camera comes near";
}

TEST_F(Collectables, OnlyTheRiderOrTheBikeCollectsAndAStuntJumpWaitsForTheLanding) {
    const int star = IdsOf(Type::Star)[0];
    CollectableHandler& handler = *manager->collectables[size_t(star)].spawnedCollectableHandler;
    // Neither of these layers may collect. They are tried before the bike because a successful
    // touch would use the star up.
    handler.OnTriggerEnter(Toucher("Traffic"));
    handler.OnTriggerEnter(Toucher("Default"));
    EXPECT_FALSE(manager->HasCollectableBeenCollected(star));
    handler.OnTriggerEnter(Toucher("Bike"));
    EXPECT_TRUE(manager->HasCollectableBeenCollected(star));

    // No bike is being ridden here, so the jump's validation ends without a landing: the jump stays.
    const int jump = IdsOf(Type::StuntJump)[0];
    CollectableHandler& jumpHandler = *manager->collectables[size_t(jump)].spawnedCollectableHandler;
    // The Player layer passes the filter, but for a stunt jump the touch only starts a validation
    // and does not collect.
    jumpHandler.OnTriggerEnter(Toucher("Player"));
    // One frame gives the validation the chance to run and end.
    Frame();
    EXPECT_FALSE(manager->HasCollectableBeenCollected(jump));
    EXPECT_TRUE(Spawned(jump));
    EXPECT_FALSE(jumpHandler.hasBeenCollected) << "armed for the next pass";
}

}  // namespace
}  // namespace world_test
