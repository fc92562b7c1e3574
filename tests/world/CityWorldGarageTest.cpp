/*
 * Builds the garage showroom in an otherwise empty headless world and checks the floor, markers
 * and lights it leaves behind. A Set is loaded from a catalogue file, then built under a new root,
 * and the test reads the returned Result or walks the root's children. The second test stops at
 * the Set and covers what loading gives when the catalogue cannot be used.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Light.h"
#include "support/TempPath.h"
#include "world/GarageBuilder.h"
#include "world/WorldLayers.h"

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

namespace {

class CityWorldGarage : public ::testing::Test {
protected:
    // The root is kept in the member so that a test can search its children after the build.
    GarageBuilder::Result Build(const GarageBuilder::Set& set) {
        root = engine::GameObject::Create("Map_Garage");
        return GarageBuilder::Build(set, root->transform(), WorldLayers::Defaults());
    }

    // Members are constructed in this order, so the runtime and then the physics world exist
    // before a test calls Build().
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::GameObject* root = nullptr;
};

TEST_F(CityWorldGarage, TheShowroomStandsOnTheOriginWithItsFloorAtMinusThree) {
    const GarageBuilder::Set set = GarageBuilder::Load(std::string(DRIVORA_CONTENT_DIR) + "/maps.json");
    const GarageBuilder::Result garage = Build(set);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, -3, 1e-4f);
    EXPECT_EQ(hit.tag(), "street");
    EXPECT_EQ(hit.layer(), engine::Layers::NameToLayer("Road"));
    EXPECT_EQ(hit.gameObject(), garage.floor.get());

    ASSERT_TRUE(garage.riderSelectSpawn);
    const Vector3 spawn = garage.riderSelectSpawn->position();
    EXPECT_GT(spawn.y, -3) << "the rider stands on the floor, not in it";
    EXPECT_LT(spawn.y, -2.9f);
    ASSERT_TRUE(garage.showroomCameraTarget);
    EXPECT_EQ(garage.showroomCameraTarget->position(), Vector3(0, -2, 0)) << "the orbit's centre";

    std::vector<engine::Light*> lights;
    root->GetComponentsInChildren(lights);
    ASSERT_EQ(lights.size(), 5u) << "the sun, and key, fill, rim and top spots";
    // The lights are told apart by their place in the list: the sun comes first and the top spot
    // last.
    EXPECT_EQ(lights[0]->type, engine::Light::Type::Directional);
    EXPECT_EQ(lights[4]->type, engine::Light::Type::Spot);
    EXPECT_EQ(lights[4]->spotAngle, 40);
    EXPECT_EQ(lights[4]->transform().position(), Vector3(0, 4.5f, 0));
    EXPECT_LT(Vector3::Angle(lights[4]->transform().forward(), Vector3::down), 0.01f) << "shining down";
}

TEST_F(CityWorldGarage, AMalformedCatalogueGivesTheBuiltInSet) {
    const auto path = testing_support::TempPath("drivora_garage_malformed.json");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Load() reads it. The JSON itself is valid; only the kind of value under "floor" is
    // wrong.
    std::ofstream(path) << R"({"garage": {"floor": 5}})";
    const GarageBuilder::Set set = GarageBuilder::Load(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(set.floorTop, Vector3(0, -3, 0));
    EXPECT_EQ(set.lights.size(), 4u);
    // A file that cannot be opened gives usable defaults as well, not an error.
    EXPECT_EQ(GarageBuilder::Load("/nonexistent/maps.json").floorTag, "street");
}

}  // namespace
