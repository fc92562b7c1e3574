// The builder on a small hand-made city, where each piece of geometry can be probed exactly.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/CityRoadMesher.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

namespace {

// The deck and slip road lie around the origin and the block with its pond lies beyond x = -200,
// so a ray aimed at one never meets the other. The expected numbers in the tests are worked out
// from these values, so a change here has to be carried over to them.
CityMap SmallCity() {
    CityMap city;
    city.name = "Small";
    // A deck along x at 12 with a slip road leaving its -z side and descending to the ground.
    CityMap::RoadStrip deck;
    deck.kind = CityMap::StripKind::Highway;
    deck.width = 10;
    // With a width of 10 the deck's edges run along z = -5 and z = 5.
    deck.points = {{-100, 12, 0}, {100, 12, 0}};
    CityMap::RoadStrip slip;
    slip.kind = CityMap::StripKind::SlipRoad;
    slip.width = 4;
    // The slip road is 4 wide, so at its start it covers about z -6 to -2 and overlaps the deck's
    // edge at -5. By x = 0 its centre is at z = -10, clear of the deck, and 8 high.
    slip.points = {{-50, 12, -4}, {-25, 11, -7}, {0, 8, -10}, {50, 0, -12}};
    city.strips = {deck, slip};
    // A raised block with a pond cut out of it.
    CityMap::Block block;
    block.minX = -300, block.minZ = -50, block.maxX = -200, block.maxZ = 50;
    block.height = 0.15f;
    block.pavementWidth = 3;
    city.blocks = {block};
    // The pond covers x -260 to -240 and z -10 to 10, inside the block on all sides. Its surface
    // is at -1.2 and its bottom at -6.
    city.water = {{-260, -10, -240, 10, -1.2f, -6}};
    return city;
}

class CityWorldGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        city = SmallCity();
        engine::GameObject* root = engine::GameObject::Create("Map");
        engine::GameObject* props = engine::GameObject::Create("Props", &root->transform());
        CityWorldBuilder::Settings settings;
        // This fixture has no navigation world, and its tests only cast rays.
        settings.buildNavMesh = false;
        CityWorldBuilder::Build(city, root->transform(), props->transform(), layers, settings);
    }

    // The first solid thing along a ray, or nullptr.
    const RaycastHit* Cast(Vector3 from, Vector3 direction, float distance) {
        // A hit is written to the member `hit`, and the returned pointer refers to that member.
        // The next call overwrites it, so read the values before casting again, and do not read
        // them after a miss.
        return Physics::Raycast(from, direction, hit, distance, Physics::AllLayers,
                                Physics::QueryTriggerInteraction::Ignore)
                   ? &hit
                   : nullptr;
    }

    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    WorldLayers layers = WorldLayers::Defaults();
    CityMap city;
    RaycastHit hit;
};

TEST_F(CityWorldGeometry, DeckBarriersStandAlongTheEdgesAndOpenWhereTheSlipRoadLeaves) {
    const float barrierTop = 12 + CityRoadMesher::BarrierHeight;
    // Both places are clear of the slip road, which runs from x = -50 to 50, so the barrier must
    // be unbroken there.
    for (float x : {-80.0f, 60.0f}) {
        ASSERT_NE(Cast({x, 12.5f, 0}, Vector3::back, 10), nullptr) << x;
        // The ray comes from the middle of the deck and meets the barrier's inner face, one
        // barrier width in from the edge at -5.
        EXPECT_NEAR(hit.point.z, -5 + CityRoadMesher::BarrierWidth, 1e-3f) << x;
        EXPECT_EQ(hit.layer(), engine::Layers::NameToLayer("Buildings"));
        EXPECT_EQ(Cast({x, barrierTop + 0.05f, 0}, Vector3::back, 10), nullptr) << "no higher than a barrier";
        // This ray comes from outside and 0.4 below the road surface, so it passes under the
        // barrier and strikes the slab's side.
        ASSERT_NE(Cast({x, 11.6f, -8}, Vector3::forward, 5), nullptr) << "the deck's side";
        EXPECT_NEAR(hit.point.z, -5, 1e-3f);
    }
    // The ray runs from z = -2 to -5.5, just across the deck's edge at -5, where a barrier would
    // otherwise stop it.
    for (float x : {-48.0f, -42.0f}) {
        EXPECT_EQ(Cast({x, 12.5f, -2}, Vector3::back, 3.5f), nullptr)
            << "the slip road joins the deck at " << x;
    }
    // The slip road has barriers of its own where it has left the deck.
    ASSERT_NE(Cast({0, 8.5f, -10}, Vector3::back, 5), nullptr);
    // The centre at z = -10 less half the width of 4 puts the edge at -12. The tolerance is wider
    // than for the straight deck because the slip road bends here.
    EXPECT_NEAR(hit.point.z, -12 + CityRoadMesher::BarrierWidth, 0.05f);
    // Down at the ground it is an ordinary road.
    EXPECT_EQ(Cast({48, 0.3f, -12}, Vector3::back, 5), nullptr);
}

TEST_F(CityWorldGeometry, DecksAreSurfacedAndHangAboveTheGround) {
    ASSERT_NE(Cast({10, 30, 0}, Vector3::down, 40), nullptr);
    EXPECT_EQ(hit.tag(), "street");
    EXPECT_NEAR(hit.point.y, 12, 1e-3f);
    // This is the slip road's third point, beyond the deck's edge at -5, so the deck does not
    // cover it.
    ASSERT_NE(Cast({0, 30, -10}, Vector3::down, 40), nullptr);
    EXPECT_EQ(hit.tag(), "street");
    EXPECT_NEAR(hit.point.y, 8, 1e-2f) << "the slip road's surface follows its centreline";
    ASSERT_NE(Cast({10, 5, 0}, Vector3::up, 20), nullptr) << "a deck has an underside";
    EXPECT_NEAR(hit.point.y, 12 - CityRoadMesher::DeckThickness, 1e-3f);
}

TEST_F(CityWorldGeometry, WaterCutsTheBlockAndSitsInABasin) {
    ASSERT_NE(Cast({-280, 10, 0}, Vector3::down, 20), nullptr);
    EXPECT_EQ(hit.tag(), "pavement");
    EXPECT_NEAR(hit.point.y, 0.15f, 1e-4f);

    // Triggers are ignored, so the ray goes through the water surface and ends on the basin's
    // bottom.
    ASSERT_NE(Cast({-250, 10, 0}, Vector3::down, 20), nullptr) << "no block top over the water";
    EXPECT_NEAR(hit.point.y, -6, 1e-4f);
    EXPECT_EQ(hit.tag(), "Sand");
    ASSERT_TRUE(Physics::Raycast({-250, 10, 0}, Vector3::down, hit, 20, Physics::AllLayers,
                                 Physics::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.tag(), "Water");
    EXPECT_NEAR(hit.point.y, -1.2f, 1e-4f);

    // The kerb outside, the cut edge of the slab and the basin's wall inside.
    ASSERT_NE(Cast({-310, 0.07f, 0}, Vector3::right, 20), nullptr);
    EXPECT_NEAR(hit.point.x, -300, 1e-4f);
    EXPECT_EQ(hit.tag(), "pavement");
    // Cast outwards from above the pond at about half the slab's height of 0.15, this meets the
    // side left by the cut.
    ASSERT_NE(Cast({-250, 0.07f, 0}, Vector3::left, 20), nullptr);
    EXPECT_NEAR(hit.point.x, -260, 1e-4f);
    // At -3 the ray starts between the water's surface and its bottom. The water is a trigger and
    // does not stop it, so it reaches the basin's wall.
    ASSERT_NE(Cast({-250, -3, 0}, Vector3::left, 20), nullptr);
    EXPECT_NEAR(hit.point.x, -260, 1e-4f);
    EXPECT_EQ(hit.tag(), "Sand");
}

TEST(CityWorldHiddenMap, AMapBuiltHiddenCollidesOnceItIsShown) {
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::GameObject* root = engine::GameObject::Create("Map");
    // The root is switched off before the build, so the colliders are made under an inactive
    // object and have to start working when it is shown.
    root->SetActive(false);
    CityWorldBuilder::Settings settings;
    settings.buildNavMesh = false;
    CityWorldBuilder::Build(SmallCity(), root->transform(), root->transform(), WorldLayers::Defaults(),
                            settings);
    EXPECT_FALSE(Physics::Raycast({10, 30, 0}, Vector3::down, 40)) << "a hidden map takes no part";
    root->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({10, 30, 0}, Vector3::down, 40));
}

TEST(CityWorldLayers, TheContentFilePlacesTheWorldsObjectsAndAMissingOneFallsBack) {
    // One loop serves both cases: the missing file has to give the same placements as the shipped
    // one.
    for (const WorldLayers& layers : {WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json"),
                                      WorldLayers::Load("/nonexistent.json")}) {
        EXPECT_EQ(layers.Of(WorldLayers::Kind::WaterVolume).layer, engine::Layers::NameToLayer("Water"));
        EXPECT_EQ(layers.Of(WorldLayers::Kind::WaterVolume).tag, "Water");
        EXPECT_EQ(layers.OfSurface(CityMap::Surface::Street).layer, engine::Layers::NameToLayer("Road"));
        EXPECT_EQ(layers.OfSurface(CityMap::Surface::Street).tag, "street");
        EXPECT_EQ(layers.OfSurface(CityMap::Surface::Sand).layer, engine::Layers::NameToLayer("Terrain"));
        EXPECT_EQ(layers.OfSurface(CityMap::Surface::Sand).tag, "Sand");
        EXPECT_EQ(layers.Of(WorldLayers::Kind::Prop).layer, engine::Layers::NameToLayer("Props"));
        EXPECT_EQ(layers.roadArea(), 3);
        // The bound is asserted because the next line indexes the list with it.
        ASSERT_GT(layers.agentTypes().size(), static_cast<size_t>(WorldLayers::roadAgentIndex));
        EXPECT_EQ(layers.agentTypes()[WorldLayers::roadAgentIndex].name, "RoadOnly");
    }
    EXPECT_EQ(engine::Layers::NameToLayer("Road"), 10);
}

}  // namespace
