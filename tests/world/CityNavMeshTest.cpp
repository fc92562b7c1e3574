#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationWorld.h"
#include "world/CityNavMesh.h"
#include "world/WorldLayers.h"

using engine::Vector3;

namespace {

// A 60 m square of road.
CityNavMesh::Recipe SquareOfRoad(const WorldLayers& layers) {
    CityNavMesh::Recipe recipe{{}, layers.RoadAgentSettings(), ""};
    recipe.geometry.AddTriangle({-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, layers.roadArea());
    recipe.geometry.AddTriangle({-30, 0, -30}, {30, 0, 30}, {30, 0, -30}, layers.roadArea());
    return recipe;
}

// A 60 m square of road, made in the background once its map is shown: until the mesh is in hand
// the map's queries fail as they do off the roads; then they answer while the map is shown.
TEST(CityNavMesh, MadeInTheBackgroundItAnswersOnceReadyAndOnlyWhileShown) {
    engine::Runtime runtime;
    engine::NavigationWorld navigation;
    const WorldLayers layers = WorldLayers::Defaults();
    CityNavMesh::Recipe recipe = SquareOfRoad(layers);
    const engine::NavMesh::QueryFilter filter{engine::NavMesh::AllAreas, recipe.settings.agentTypeID};

    engine::GameObject* map = engine::GameObject::Create("Map");
    map->SetActive(false);
    auto* mesh = map->AddComponent<CityNavMesh>();
    mesh->BuildWhenShown(std::move(recipe));
    runtime.Frame(0.02f);
    EXPECT_FALSE(mesh->ready()) << "a hidden map's mesh is not made";

    map->SetActive(true);
    engine::NavMesh::Hit hit;
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0.5f, 0}, hit, 2, filter)) << "not ready yet";
    EXPECT_FALSE(engine::NavMesh::FindClosestEdge({0, 0.5f, 0}, hit, filter));
    for (int frame = 0; frame < 100000 && !mesh->ready(); ++frame) {
        std::this_thread::yield();
        runtime.Frame(0.02f);
    }
    ASSERT_TRUE(mesh->ready());
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0.5f, 0}, hit, 2, filter));
    EXPECT_NEAR(hit.position.x, 0, 0.5f);

    map->SetActive(false);
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0.5f, 0}, hit, 2, filter))
        << "hidden, it answers nothing";
    map->SetActive(true);
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0.5f, 0}, hit, 2, filter));
}

// In a run that must replay, the mesh joins a fixed number of frames after its map was shown, however
// long the worker takes: what the traffic finds on the roads must not hang on the machine's speed.
TEST(CityNavMesh, InARunThatReplaysItJoinsAFixedNumberOfFramesAfterTheMapIsShown) {
    engine::Runtime runtime;
    engine::NavigationWorld navigation;
    engine::WorkDelivery::SetFixedFrames(3);
    engine::GameObject* map = engine::GameObject::Create("Map");
    map->SetActive(false);
    auto* mesh = map->AddComponent<CityNavMesh>();
    mesh->BuildWhenShown(SquareOfRoad(WorldLayers::Defaults()));
    runtime.Frame(0.02f);
    map->SetActive(true);
    std::vector<bool> ready;
    for (int frame = 0; frame < 5; ++frame) {
        runtime.Frame(0.02f);
        ready.push_back(mesh->ready());
    }
    engine::WorkDelivery::SetFixedFrames(0);
    EXPECT_EQ(ready, (std::vector<bool>{false, false, true, true, true}));
}

}  // namespace
