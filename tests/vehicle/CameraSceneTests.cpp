// The camera in the scene around it: the underwater overlay driven by the lens entering a water volume,
// and the interface refresh after a banner change, which gives the in-game screen back unpaused.
#include <gtest/gtest.h>

#include <memory>

#include "core/SaveDataManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/widgets/Panel.h"
#include "ui/ScreenManager.h"
#include "vehicle/CameraFixture.h"
#include "vehicle/WaterDetectionHandler.h"

namespace camera_test {
namespace {

using CameraScene = CameraFixture;

// The scene with the physics world the game runs on, so the lens's trigger meets the water's.
class CameraInWater : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        physics = std::make_unique<engine::PhysicsWorld>();
        BootToGarage();
        camera = CameraManager::Instance;
    }
    void TearDown() override {
        physics.reset();
        MainSceneFixture::TearDown();
    }

    std::unique_ptr<engine::PhysicsWorld> physics;
    CameraManager* camera = nullptr;
};

TEST_F(CameraInWater, TheUnderwaterOverlayShowsWhileTheLensIsInWater) {
    camera->SetCameraMode(CameraMode::Menu, false);  // the camera stays where it is put
    camera->transform().SetPosition({300, -5, 300});
    engine::GameObject* water = engine::GameObject::Create("Lake");
    water->tag = "Water";
    water->transform().SetPosition({300, -8, 300});
    auto* volume = water->AddComponent<engine::BoxCollider>();
    volume->SetSize({20, 6, 20});
    volume->SetIsTrigger(true);
    Run(0.1f);
    EXPECT_TRUE(camera->MainCameraWaterDetectionHandler->IsInWater);
    EXPECT_TRUE(camera->UnderwaterUIOverlay->activeSelf());
    EXPECT_TRUE(camera->UnderwaterEffectActive);

    camera->transform().SetPosition({300, 2, 300});  // surfaced
    Run(0.1f);
    EXPECT_FALSE(camera->UnderwaterUIOverlay->activeSelf());

    // The overlay is only touched when the state changes: whoever else hides or shows it is left alone.
    camera->UnderwaterUIOverlay->SetActive(true);
    Run(0.1f);
    EXPECT_TRUE(camera->UnderwaterUIOverlay->activeSelf());
}

TEST_F(CameraScene, TheForcedInterfaceReloadEndsOnTheInGameScreenUnpaused) {
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    GameManager::Instance->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 3));
    GameManager::Instance->SetPausedState(true);
    GameManager::Instance->ForceUIReload(true);
    ASSERT_TRUE(RunUntil([] { return !GameManager::Instance->isReloadingUI; }, 3));
    EXPECT_EQ(ScreenManager::instance->activeScreen, Screen::Ingame);
    EXPECT_FALSE(GameManager::Instance->IsPaused);
    EXPECT_TRUE(camera->ingameUIPanel->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(camera->ingameUIPanel->alpha(), 1);
}

}  // namespace
}  // namespace camera_test
