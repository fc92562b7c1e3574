// The placement table the game reads at start: the shipped table loads whole and matches the
// collectables of the baked cities record for record; a bad record ends the table before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "support/TempPath.h"
#include "world/CityMapLoader.h"
#include "world/CollectableManager.h"

namespace {

// The object is created in the current runtime, so a test must have an engine::Runtime alive
// before calling this.
CollectableManager* MakeManager() {
    return engine::GameObject::Create("collectables")->AddComponent<CollectableManager>();
}

}  // namespace

TEST(CollectablePlacementTableTest, TheShippedTableLoadsWholeAndMatchesTheCities) {
    engine::Runtime runtime;
    CollectableManager* manager = MakeManager();
    ASSERT_TRUE(manager->LoadPlacementTable(CityMapLoader::Directory() + "/collectables.json"));

    size_t expected = 0;
    // Indexed by the baked type, so types have to be 0, 1 or 2.
    int perType[3] = {0, 0, 0};
    for (int mapId : {0, 1}) {
        CityMap city;
        std::string error;
        ASSERT_TRUE(CityMapLoader::Load(mapId, city, error)) << error;
        for (const CityMap::Collectable& baked : city.collectables) {
            // An id is also the record's index in the table. The cast turns a negative id into a
            // huge number, so it fails here too and is not used as an index.
            ASSERT_LT(static_cast<size_t>(baked.id), manager->collectables.size());
            const CollectableManager::CollectableData& loaded = manager->collectables[baked.id];
            EXPECT_EQ(loaded.mapId, mapId);
            EXPECT_EQ(static_cast<int>(loaded.type), baked.type) << "collectable " << baked.id;
            EXPECT_EQ(loaded.spawnPosition,
                      engine::Vector3(baked.position.x, baked.position.y, baked.position.z));
            ++perType[baked.type];
            ++expected;
        }
    }
    // Each baked collectable was found above, so equal totals mean that the table has no records
    // beyond those of the two cities.
    EXPECT_EQ(manager->collectables.size(), expected);
    for (int type = 0; type < 3; ++type) EXPECT_GT(perType[type], 10) << "type " << type;
}

// The second record has type 3, while the known types are 0 to 2. Loading reports failure but
// keeps the first record, and the valid third one is not reached.
TEST(CollectablePlacementTableTest, ABadRecordEndsTheTableBeforeIt) {
    const std::filesystem::path path = testing_support::TempPath("drivora_collectables_test.json");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << R"({"collectables": [
        {"id": 0, "type": 2, "mapId": 0, "position": [1, 2, 3], "euler": [0, 90, 0]},
        {"id": 1, "type": 3, "mapId": 0, "position": [1, 2, 3], "euler": [0, 0, 0]},
        {"id": 2, "type": 0, "mapId": 0, "position": [1, 2, 3], "euler": [0, 0, 0]}]})";
    engine::Runtime runtime;
    CollectableManager* manager = MakeManager();
    EXPECT_FALSE(manager->LoadPlacementTable(path.string()));
    ASSERT_EQ(manager->collectables.size(), 1u);
    EXPECT_EQ(manager->collectables[0].type, CollectableManager::CollectableType::StuntJump);
    EXPECT_EQ(manager->collectables[0].spawnRotation, engine::Vector3(0, 90, 0));
    std::filesystem::remove(path);
}
