/*
 * Loads the game's real layer file, applies its collision matrix to the physics world and checks
 * that player and bike ignore each other in both directions, while bike and traffic still collide.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/WorldLayers.h"

TEST(WorldLayers, TheContentCollisionMatrixKeepsThePlayerOffItsOwnBike) {
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    const WorldLayers layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
    ASSERT_FALSE(layers.ignoredLayerPairs().empty());
    layers.ApplyCollisionMatrix();
    const int player = engine::Layers::NameToLayer("Player");
    const int bike = engine::Layers::NameToLayer("Bike");
    const int traffic = engine::Layers::NameToLayer("Traffic");
    // A negative index would mean the name is not known, and the pair checks below would then
    // prove nothing.
    ASSERT_GE(player, 0);
    ASSERT_GE(bike, 0);
    ASSERT_GE(traffic, 0);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(player, bike));
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(bike, player));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(bike, traffic)) << "every pair not listed collides";
}
