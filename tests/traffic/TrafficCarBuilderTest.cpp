/*
 * Loads the traffic content and checks the settings it gives the runtime, the vehicle templates it
 * lists and the cars built from them. Each template first becomes a set of meshes, and Build then
 * puts these with the shared assets on a root object and wires up the components that the traffic
 * code reaches through VehicleRefData. The fixture does the loading, so each test starts from
 * filled templates and a traffic component with its settings applied.
 */
#include "traffic/TrafficCarBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "traffic/AICarHandler.h"
#include "traffic/TrafficContentFile.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "traffic/VehicleRefData.h"
#include "vehicle/SirenHandler.h"

namespace {

class TrafficCarBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mask checks below count on these numbers: 7 for the road, 5 and 6 for the player.
        engine::Layers::SetName(5, "Player");
        engine::Layers::SetName(6, "Bike");
        engine::Layers::SetName(7, "Road");
        engine::Layers::SetName(8, "Traffic");
        // Keeps the traffic component from waking until SetUp ends, when the content's settings
        // are in place.
        engine::Runtime::AwakeBatch batch;
        traffic = engine::GameObject::Create("Traffic")->AddComponent<TrafficLaneManagerRuntime>();
        std::string error;
        // A failure here keeps the test body from running, so the tests can use traffic and
        // templates without checking them again.
        ASSERT_TRUE(TrafficContentFile::Load(std::string(DRIVORA_CONTENT_DIR) + "/traffic.json", *traffic,
                                             templates, error))
            << error;
    }

    // Declared before the physics world, so it is built first and destroyed last.
    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    TrafficLaneManagerRuntime* traffic = nullptr;
    std::vector<TrafficVehicleTemplate> templates;
};

TEST_F(TrafficCarBuilderTest, TheContentGivesSettingsAndEveryKindOfVehicle) {
    EXPECT_EQ(traffic->trafficActionWhenHit, TrafficLaneManagerRuntime::ActionWhenHit::FleeFromPlayer);
    // This is a squared distance: 10000 stands for 100 units.
    EXPECT_FLOAT_EQ(traffic->calcMode1DistanceSqr, 10000);
    EXPECT_TRUE(traffic->roadLayer.Contains(7));
    EXPECT_TRUE(traffic->playerLayer.Contains(5) && traffic->playerLayer.Contains(6));
    ASSERT_FALSE(templates.empty());
    EXPECT_EQ(templates[0].kind, TrafficVehicleTemplate::Kind::Police);
    for (auto kind : {TrafficVehicleTemplate::Kind::Sedan, TrafficVehicleTemplate::Kind::Hatchback,
                      TrafficVehicleTemplate::Kind::Taxi, TrafficVehicleTemplate::Kind::Van,
                      TrafficVehicleTemplate::Kind::Truck, TrafficVehicleTemplate::Kind::Bus}) {
        // Searches by kind, so templates can be added or moved in the content; only the first
        // place is fixed, for the police.
        EXPECT_TRUE(std::any_of(templates.begin(), templates.end(), [&](const auto& t) {
            return t.kind == kind;
        })) << static_cast<int>(kind);
    }
}

// Templates whose wheels are alike (the same size, built on their own) share one wheel mesh, so
// their cars' wheels are drawn together.
TEST_F(TrafficCarBuilderTest, TemplatesWithWheelsOfOneSizeShareTheirWheelMesh) {
    // Collects the wheel meshes over the whole loop. It has to outlive the single calls, because a
    // later template finds the mesh of an earlier one in it.
    TrafficCarBuilder::WheelMeshes wheels;
    std::vector<std::shared_ptr<engine::Mesh>> shared;
    std::vector<engine::Vector3> size;
    for (const TrafficVehicleTemplate& car : templates) {
        shared.push_back(TrafficCarBuilder::BuildMeshes(car, &wheels).wheel);
        // Built without the collection, the wheel is the template's own, so its size is
        // independent of the sharing under test.
        size.push_back(TrafficCarBuilder::BuildMeshes(car).wheel->bounds().size());
    }
    bool anyShared = false;
    for (size_t i = 0; i < templates.size(); ++i) {
        for (size_t j = i + 1; j < templates.size(); ++j) {
            // Comparing the shared pointers asks whether it is the same mesh object, not an equal
            // one. The check works both ways: equal sizes must share, and different sizes must
            // not.
            EXPECT_EQ(shared[i] == shared[j], size[i] == size[j])
                << templates[i].name << " and " << templates[j].name;
            anyShared = anyShared || shared[i] == shared[j];
        }
    }
    // Without this the loop would also pass on a catalogue where no two wheels are alike and
    // nothing is shared.
    EXPECT_TRUE(anyShared) << "the catalogue has templates with alike wheels";
}

TEST_F(TrafficCarBuilderTest, EveryTemplateBuildsADrivableCarInOneOfItsPaints) {
    const TrafficCarBuilder::Assets assets = TrafficCarBuilder::Assets::MakeDefault();
    for (const TrafficVehicleTemplate& car : templates) {
        const TrafficCarBuilder::Meshes meshes = TrafficCarBuilder::BuildMeshes(car);
        EXPECT_GT(meshes.body->vertexCount(), 0) << car.name;
        EXPECT_GT(meshes.details->vertexCount(), 0) << car.name;
        EXPECT_GT(meshes.brakeLights->vertexCount(), 0) << car.name;
        // Lasts for one pass of the loop, so the checks below see the car as Build left it, before
        // its components wake.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* root = engine::GameObject::Create(car.name);
        TrafficCarBuilder::Build(*root, car, meshes, assets);
        const VehicleRefData* refs = root->GetComponent<VehicleRefData>();
        // Stops the test at the first incomplete car, since the lines below dereference these
        // references.
        ASSERT_TRUE(refs && refs->Rigidbody && refs->CarHandlerScript && refs->HornAudio) << car.name;
        EXPECT_EQ(refs->Wheels.size(), car.wheels.size()) << car.name;
        const AICarHandler& handler = *refs->CarHandlerScript;
        EXPECT_GE(handler.Config.FrontWheels.size(), 2u) << car.name;
        EXPECT_GE(handler.Config.RearWheels.size(), 2u) << car.name;
        EXPECT_EQ(handler.Config.MaxSpeed, car.config.MaxSpeed) << car.name;
        ASSERT_TRUE(handler.VehicleBodyRenderer) << car.name;
        // The material is one object for all cars and the colour sits on the renderer, so painting
        // a car must not change the material.
        EXPECT_EQ(handler.VehicleBodyRenderer->sharedMaterial(), assets.paint) << "all cars share the paint";
        const engine::Color paint = handler.VehicleBodyRenderer->instanceColor;
        EXPECT_TRUE(std::any_of(car.paints.begin(), car.paints.end(), [&](engine::Color c) {
            // Compared as 8-bit colours, so tiny float differences between the template's paint
            // and the renderer's don't count.
            return engine::Color32::FromColor(c) == engine::Color32::FromColor(paint);
        })) << car.name;
        // Holds in both directions: a police car has a siren and no other kind has one.
        EXPECT_EQ(static_cast<bool>(handler.Siren), car.kind == TrafficVehicleTemplate::Kind::Police)
            << car.name;
        if (handler.Siren) {
            EXPECT_EQ(handler.Siren->SirenLights.size(), car.sirenLights.size());
        }
        EXPECT_TRUE(refs->Rigidbody->isKinematic()) << "built as a lane car";
    }
}

}  // namespace
