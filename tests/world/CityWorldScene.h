// A headless world with a built city: a runtime, a physics world and a navigation world on the
// stack, and map 0 built under its root the way the scene builds it. Helpers cast rays into it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

class CityWorldScene : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CityMapLoader::Load(0, city, error)) << error;
        layers = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
        root = engine::GameObject::Create("Map_Townscape");
        props = engine::GameObject::Create("Frozen Props", &root->transform());
        result = CityWorldBuilder::Build(city, root->transform(), props->transform(), layers, {});
    }

    // The first solid surface straight below (x, z), cast from high above; triggers and the loose
    // props are passed through.
    bool Ground(float x, float z, engine::RaycastHit& hit) const {
        const engine::LayerMask notProps = ~engine::LayerMask::Of(engine::Layers::NameToLayer("Props"));
        return engine::Physics::Raycast({x, 200, z}, engine::Vector3::down, hit, 400, notProps,
                                        engine::Physics::QueryTriggerInteraction::Ignore);
    }

    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::NavigationWorld navigation;
    CityMap city;
    WorldLayers layers = WorldLayers::Defaults();
    engine::GameObject* root = nullptr;
    engine::GameObject* props = nullptr;
    CityWorldBuilder::Result result;
};
