// The garage drawn in a real window (under Xvfb when there is no display): the bike on show must read as
// its paint at the showroom distance, and the workshop's paint must change what is drawn.
//
// Set DRIVORA_SHOWROOM_SHOTS to a directory to also get a PNG of every view these tests look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/WindowHost.h"
#include "render/XvfbDisplay.h"
#include "scene/MainSceneFixture.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/VehicleManager.h"

namespace vehicle_test {
namespace {

using engine::Color32;
using engine::Vector3;

constexpr int Width = 640, Height = 360;

class GarageShowroom : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        std::string error;
        ASSERT_TRUE(render_test::EnsureDisplay(&error)) << error;
        engine::WindowHost::Options options;
        options.width = Width;
        options.height = Height;
        options.vsync = false;
        host = engine::WindowHost::Create(runtime(), options, &error);
        ASSERT_TRUE(host) << error;
        // Physics and animation as the game runs them, so a ridden bike is seen as it rides.
        physics = std::make_unique<engine::PhysicsWorld>();
        animation = std::make_unique<engine::AnimationSystem>();
        BootToGarage();
        // A camera of the test's own, over the game's, so the view does not depend on the showroom orbit.
        engine::GameObject* eye = engine::GameObject::Create("Showroom Test Camera");
        camera = eye->AddComponent<engine::Camera>();
        camera->depth = 100;
        camera->fieldOfView = 40;
        camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
        camera->backgroundColor = engine::Color::black;
    }
    void TearDown() override {
        animation.reset();
        physics.reset();
        host.reset();
        MainSceneFixture::TearDown();
    }

    // Looks at the bike on show from `yaw` degrees round it (0: from its right side).
    void LookAtBike(float yaw, float pitch = 10, float distance = 3.6f, float height = 0.6f) {
        LookAt(*VehicleManager::Instance->activeBikeTransform, yaw, pitch, distance, height);
    }
    // Looks at `model` from `yaw` degrees round it (0: from its right side), `height` above its origin.
    void LookAt(const engine::Transform& model, float yaw, float pitch, float distance, float height) {
        const Vector3 centre = model.position() + Vector3{0, height, 0};
        const engine::Quaternion around =
            engine::Quaternion::Euler(pitch, model.rotation().eulerAngles().y + yaw - 90, 0);
        camera->transform().SetPosition(centre - around * Vector3::forward * distance);
        camera->transform().SetRotation(
            engine::Quaternion::LookRotation(centre - camera->transform().position()));
        Frame();
    }

    // The share of pixels in the middle third of the frame whose colour is dominated by `channel`
    // (0 red, 1 green, 2 blue): lit paint keeps its hue whatever its brightness.
    float ShareOf(int channel) {
        constexpr int x0 = Width / 3, y0 = Height / 3, w = Width / 3, h = Height / 3;
        std::vector<Color32> pixels(size_t(w) * h);
        EXPECT_TRUE(host->renderer().ReadFrame(x0, y0, w, h, pixels));
        int dominated = 0;
        for (const Color32& p : pixels) {
            const int c[3] = {p.r, p.g, p.b};
            const int own = c[channel], other = std::max(c[(channel + 1) % 3], c[(channel + 2) % 3]);
            if (own > 50 && own > other * 2) ++dominated;
        }
        return float(dominated) / float(pixels.size());
    }

    void Shot(const std::string& name) {
        const char* directory = std::getenv("DRIVORA_SHOWROOM_SHOTS");
        if (!directory) return;
        std::filesystem::create_directories(directory);
        EXPECT_TRUE(host->SaveScreenshot((std::filesystem::path(directory) / (name + ".png")).string()));
    }

    std::unique_ptr<engine::WindowHost> host;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::AnimationSystem> animation;
    engine::Camera* camera = nullptr;
};

TEST_F(GarageShowroom, TheFirstBikeReadsAsItsPaintAndTheWorkshopRepaintsIt) {
    VehicleManager& vehicles = *VehicleManager::Instance;
    ASSERT_EQ(vehicles.activeBikeId, 0);
    // Close up on the tank, from the side and a little above.
    LookAtBike(0, 20, 2.2f, 0.75f);
    Shot("bike0-side");
    EXPECT_GT(ShareOf(0), 0.1f) << "the first bike's red paint covers a good share of the frame's centre";

    GameManager::Instance->GoWorkshop();
    Frame();
    vehicles.SetCustomisationCategory(VehicleManager::CustomisationCategory::Paint);
    vehicles.OnCustomisationItemClicked(1);  // ocean blue
    LookAtBike(0, 20, 2.2f, 0.75f);
    Shot("bike0-blue");
    EXPECT_GT(ShareOf(2), 0.1f) << "previewed blue paint";
    EXPECT_LT(ShareOf(0), 0.03f) << "no red left on the painted parts";
    Shot("workshop-paint");
}

// Not a check: the views a person judges the models by, written only when shots are asked for.
TEST_F(GarageShowroom, LookBook) {
    if (!std::getenv("DRIVORA_SHOWROOM_SHOTS"))
        GTEST_SKIP() << "set DRIVORA_SHOWROOM_SHOTS to write the views";
    VehicleManager& vehicles = *VehicleManager::Instance;
    GameManager::Instance->InterfaceRoot->gameObject().SetActive(false);
    for (size_t bike = 0; bike < vehicles.bikes.size(); ++bike) {
        for (const float yaw : {0.0f, 60.0f, 150.0f, 270.0f}) {
            LookAtBike(yaw, 10, 3.4f);
            Shot("bike" + std::to_string(bike) + "-" + std::to_string(int(yaw)));
        }
        vehicles.ChangeSelectedBike(1);
        Frame();
    }
    // The underglow's light and its pool on the floor.
    vehicles.SetVehicleUnderglow(1);
    LookAtBike(30, 18, 3.6f);
    Shot("underglow");
    GameManager::Instance->GoRiderSelect();
    Frame();
    for (size_t rider = 0; rider < vehicles.riders.size(); ++rider) {
        for (const float yaw : {90.0f, 0.0f}) {
            LookAt(*vehicles.activeRiderTransform, yaw, 8, 3.2f, 1.0f);
            Shot("rider" + std::to_string(rider) + "-" + std::to_string(int(yaw)));
        }
        vehicles.ChangeSelectedRider(1);
        Frame();
    }
    // In the city, ridden: the rider's animator and IK seat it on the bike.
    GameManager::Instance->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return VehicleManager::Instance->activeBikeControl.get() != nullptr; }, 10));
    Run(1.0f);
    for (const float yaw : {0.0f, 300.0f, 120.0f}) {
        LookAtBike(yaw, 8, 3.2f, 0.8f);
        Shot("ridden-" + std::to_string(int(yaw)));
    }
}

}  // namespace
}  // namespace vehicle_test
