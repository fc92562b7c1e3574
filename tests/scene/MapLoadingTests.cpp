// The cities are built when first entered: the launch reads both cities' collectables and traffic
// lanes but builds neither world; entering a city builds it behind the loading screen, whose bar
// shows the progress, and leaves the other one unbuilt; a city shown without a level enter is built
// at once.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "scene/MainSceneFixture.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "world/CollectableManager.h"
#include "world/MapLoadingManager.h"
#include "world/MapSelectionManager.h"

namespace {

using testing_support::MainSceneFixture;
using Screen = ScreenManager::ScreenType;
using Type = CollectableManager::CollectableType;

class MapLoading : public MainSceneFixture {
protected:
    // The cities' colliders answer rays from a physics world; it goes after the scene's objects.
    void SetUp() override {
        MainSceneFixture::SetUp();
        physics_ = std::make_unique<engine::PhysicsWorld>();
    }
    void TearDown() override {
        MainSceneFixture::TearDown();
        physics_.reset();
    }

    static MapLoadingManager& Loader() { return *MapLoadingManager::instance; }
    static bool IsActive(Screen type) { return ScreenManager::instance->activeScreen == type; }
    // Something solid under the spawn point of `mapId`: the city's ground.
    static bool GroundUnderSpawn(int mapId) {
        const engine::Vector3 spawn = GameManager::Instance->SpawnPositions[mapId]->position();
        engine::RaycastHit hit;
        return engine::Physics::Raycast(spawn + engine::Vector3{0, 20, 0}, engine::Vector3::down, hit, 60);
    }

private:
    std::unique_ptr<engine::PhysicsWorld> physics_;
};

TEST_F(MapLoading, TheLaunchCountsBothCitiesCollectablesAndLanesWithoutBuildingEither) {
    BootToGarage();
    EXPECT_FALSE(Loader().IsBuilt(0));
    EXPECT_FALSE(Loader().IsBuilt(1));

    const CollectableManager& collectables = *CollectableManager::instance;
    for (Type type : {Type::Trophy, Type::Star, Type::StuntJump}) {
        const int first = collectables.GetTotalAvailable(type, 0);
        const int second = collectables.GetTotalAvailable(type, 1);
        EXPECT_GT(second, 0) << "the second city's collectables count from the launch";
        EXPECT_EQ(collectables.GetTotalAvailable(type, -1), first + second);
    }
    ASSERT_GE(TrafficLaneManagerRuntime::Instance->trafficData.size(), 2u);
    EXPECT_GT(TrafficLaneManagerRuntime::Instance->trafficData[1].roadCount, 0)
        << "the second city's traffic lanes are loaded";

    // The level select shows the second city's goals from its own collectables.
    SaveDataManager::Instance->PlayerAnalytics.isMap2Owned = true;
    MapSelectionManager& maps = *MapSelectionManager::instance;
    maps.UpdateMapSelection();
    ASSERT_TRUE(maps.map1StuntJumpsValueLabel);
    EXPECT_EQ(maps.map1StuntJumpsValueLabel->text(),
              "0/" + std::to_string(collectables.GetTotalAvailable(Type::StuntJump, 1)));
    EXPECT_FALSE(Loader().IsBuilt(1));
}

TEST_F(MapLoading, EnteringACityBuildsItBehindTheLoadingScreenWithItsProgressShown) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;
    ASSERT_FALSE(GroundUnderSpawn(0));
    game.EnterGame(0);
    ASSERT_TRUE(IsActive(Screen::Loading));
    ASSERT_TRUE(Loader().progressBar);
    EXPECT_LT(Loader().progressBar->rightAnchor.relative, 1) << "nothing is placed yet";

    float shown = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            shown = std::max(shown, Loader().progressBar->rightAnchor.relative);
            return !IsActive(Screen::Loading);
        },
        5));
    EXPECT_FLOAT_EQ(shown, 1);
    EXPECT_EQ(game.ActiveMapID, 0);
    EXPECT_TRUE(Loader().IsBuilt(0));
    EXPECT_FALSE(Loader().IsBuilt(1)) << "only the city entered is built";
    EXPECT_TRUE(GroundUnderSpawn(0));

    // Back in the garage the city is hidden, not gone; entering again finds it built.
    game.GoGarage();
    Frame();
    EXPECT_FALSE(GroundUnderSpawn(0));
    game.EnterGame(0);
    EXPECT_FLOAT_EQ(Loader().progressBar->rightAnchor.relative, 1);
    ASSERT_TRUE(RunUntil([] { return !IsActive(Screen::Loading); }, 5));
    EXPECT_TRUE(GroundUnderSpawn(0));
}

TEST_F(MapLoading, ARespawnInTheCityHidesAndShowsItAgainBehindTheLoadingScreen) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;
    game.EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return !IsActive(Screen::Loading); }, 5));
    game.CleanupLevel();
    game.EnterGame(-1);
    EXPECT_FALSE(GroundUnderSpawn(0)) << "hidden behind the loading screen";
    ASSERT_TRUE(RunUntil([] { return !IsActive(Screen::Loading); }, 5));
    EXPECT_TRUE(game.MapObjects[0]->activeSelf());
    EXPECT_TRUE(GroundUnderSpawn(0));
}

TEST_F(MapLoading, ACityShownWithoutALevelEnterIsBuiltAtOnce) {
    BootToGarage();
    GameManager& game = *GameManager::Instance;
    game.SetMap(1);
    EXPECT_TRUE(Loader().IsBuilt(1));
    EXPECT_TRUE(game.MapObjects[1]->activeSelf());
    EXPECT_TRUE(GroundUnderSpawn(1));
    EXPECT_FALSE(Loader().IsBuilt(0));
    game.SetMap(GameManager::GarageMapId);
    EXPECT_FALSE(game.MapObjects[1]->activeSelf());
}

}  // namespace
