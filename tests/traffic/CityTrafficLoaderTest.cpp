/*
 * Loads the baked first city, turns it into lane records and compares each record with the baked
 * lane it came from. The path is file to CityMap to MapTrafficData, with the curves living as
 * components under the given root, so a live engine runtime has to exist before the build. A
 * second test points the loader at a folder of its own and checks the error text for a damaged and
 * for an absent file.
 */
#include "traffic/CityTrafficLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "support/TempPath.h"
#include "traffic/LaneBezierHandler.h"
#include "world/CityMapLoader.h"

TEST(CityTrafficLoaderTest, TheBakedCityBecomesLaneRecordsWithTheirCurves) {
    CityMap city;
    std::string error;
    ASSERT_TRUE(CityMapLoader::Load(0, city, error)) << error;
    engine::Runtime runtime;
    engine::GameObject* root = engine::GameObject::Create("Roads");
    const TrafficLaneManagerData::MapTrafficData traffic = CityTrafficLoader::Build(city, root->transform());

    ASSERT_EQ(traffic.roadCount, static_cast<int>(city.roads.size()));
    int intersections = 0;
    for (int r = 0; r < traffic.roadCount; ++r) {
        const auto& road = traffic.roadData[r];
        EXPECT_EQ(road.roadId, r);
        EXPECT_EQ(road.laneCount, static_cast<int>(road.lanes.size()));
        // Adds 1 for a road with an intersection id; a negative id marks an ordinary road.
        intersections += road.intersectionId >= 0;
        for (const auto& lane : road.lanes) {
            ASSERT_TRUE(lane.bezier);
            // Lane ids index the baked lanes of the same road, so a changed lane order would
            // compare the wrong pair here.
            const CityMap::Lane& baked = city.roads[r].lanes[lane.laneId];
            EXPECT_EQ(lane.roadId, r);
            EXPECT_EQ(lane.jointLaneCount, static_cast<int>(lane.jointLanes.size()));
            EXPECT_GT(lane.jointLaneCount, 0);
            EXPECT_EQ(lane.startOverlappingLaneCount, static_cast<int>(baked.startOverlappingLanes.size()));
            EXPECT_EQ(lane.endOverlappingLaneCount, static_cast<int>(baked.endOverlappingLanes.size()));
            // Without forcing, the stored value comes back bit for bit, hence the exact
            // comparison.
            EXPECT_EQ(lane.bezier->GetLength(10, false), baked.length) << "the baked length is cached";
            // Forcing measures the curve again in ten samples. The sum depends on the sample
            // count, so the baked length agrees with this accuracy and need not agree with
            // another.
            EXPECT_NEAR(lane.bezier->GetLength(10, true), baked.length, 1e-3f) << "and matches the curve";
            EXPECT_EQ(lane.bezier->GetPosition(0, true),
                      engine::Vector3(baked.start.x, baked.start.y, baked.start.z));
            EXPECT_EQ(lane.endLane.get(), lane.bezier->EndPoint.get());
            EXPECT_EQ(lane.bezier->JointLanes.size(), lane.jointLanes.size());
            EXPECT_EQ(lane.totalActiveAiVehicles, 0);
        }
    }
    EXPECT_GT(intersections, 100);
}

TEST(CityTrafficLoaderTest, ADamagedCityFileIsReportedByName) {
    const std::filesystem::path folder = testing_support::TempPath("drivora_city_loader_test");
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the seven bytes are on disk
    // before the loader reads them.
    std::ofstream(folder / "map1.city", std::ios::binary) << "DRVCITY";
    engine::Settings::Override("city_dir", folder.string());
    CityMap city;
    std::string error;
    EXPECT_FALSE(CityMapLoader::Load(1, city, error));
    EXPECT_EQ(error, (folder / "map1.city").string() + ": is truncated (shorter than the file header)");
    // The folder holds only map1.city, so map 0 fails on opening, and its message replaces the one
    // left in error.
    EXPECT_FALSE(CityMapLoader::Load(0, city, error));
    EXPECT_EQ(error, (folder / "map0.city").string() + ": cannot be opened");
    // The override is global, so it has to go before another test loads a city.
    engine::Settings::ResetForTests();
    std::filesystem::remove_all(folder);
}
