// The whole game: entering the first city builds the real bike, and the follow camera stays behind it
// at the third-person distance, every frame, while it rides S-bends down a street among the traffic;
// the riding bike is framed where a player looks for it, and the first person sees past the helmet.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/InputManager.h"
#include "core/SaveDataManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "scene/MainSceneFixture.h"
#include "ui/ScreenManager.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraManager.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleManager.h"

namespace {

using engine::Vector3;

// Plays the game from the garage into a city and measures the camera against the bike and rider
// that the level built. SetUp creates the engine systems, boots the garage, enters the level and
// waits for the ingame screen; each test then sets the controls through Drive, lets frames pass
// and reads the transforms. Distances and directions are taken in world space, while framing is
// judged in viewport coordinates. Time has to pass between Drive and the measurements, so that the
// bike is moving and the camera has caught up.
class CameraCityRide : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        // The four systems are in place before the garage boots and the level builds its physical
        // bike.
        physics_ = std::make_unique<engine::PhysicsWorld>();
        animation_ = std::make_unique<engine::AnimationSystem>();
        navigation_ = std::make_unique<engine::NavigationWorld>();
        audio_ = std::make_unique<engine::AudioSystem>(std::make_unique<engine::NullAudioDevice>());
        BootToGarage();
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
        // Entering takes many frames, so the result is polled on the next line for a limited time
        // instead of being expected at once.
        GameManager::Instance->EnterGame(0);
        ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 5));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // active vehicle without checking it again.
        ASSERT_NE(VehicleManager::Instance->GetActiveVehicle(), nullptr) << "the level enter built the bike";
    }
    void TearDown() override {
        // Released in reverse order of creation and before the base class tears down. Left to the
        // members' destructors, they would outlive MainSceneFixture::TearDown.
        audio_.reset();
        navigation_.reset();
        animation_.reset();
        physics_.reset();
        MainSceneFixture::TearDown();
    }
    // The axes keep their values until the next call, so one call steers all the frames that
    // follow.
    static void Drive(float throttle, float turn) {
        InputManager::Instance->SetAxis("Vertical_TouchInput", throttle);
        InputManager::Instance->SetAxis("Horizontal_TouchInput", turn);
    }

private:
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::AnimationSystem> animation_;
    std::unique_ptr<engine::NavigationWorld> navigation_;
    std::unique_ptr<engine::AudioSystem> audio_;
};

TEST_F(CameraCityRide, TheCameraStaysBehindTheBikeThroughTheBendsOfAStreet) {
    CameraManager& camera = *CameraManager::Instance;
    ASSERT_EQ(camera.CurrentCameraMode, CameraManager::CameraMode::Ingame);
    ASSERT_EQ(camera.CameraAngle, CameraManager::ThirdPersonAngle);
    const VehicleData& vehicle = *VehicleManager::Instance->GetActiveVehicle();
    // The bounds below are measured from the follow target, so it must be the bike's third-person
    // point.
    ASSERT_EQ(camera.ActiveFollowTarget.get(), vehicle.Camera3rdPersonTransform.get());

    Drive(1, 0);
    // Two seconds straight ahead bring the bike up to speed before the first bend.
    Run(2);
    // The third person stands 6 behind (plus the zoom), 3 above plus the pitch follow (-1.5 .. 0.6) x 3.
    const float nearest = 6, furthest = std::hypot(6.0f, 3 + 3 * 0.6f) + 0.05f;
    float turned = 0, lastYaw = vehicle.BikeControl->transform().eulerAngles().y;
    int framesBehind = 0, framesMoving = 0;
    // S-bends down the street: half a bend to the left, then full bends right and left.
    const struct {
        // Left and right get 280 frames each. Starting and ending on a half bend centres the
        // swings on the street's direction, so the bike weaves along it and does not circle away.
        float turn;
        int frames;
    } bends[] = {{-0.5f, 40}, {0.5f, 80}, {-0.5f, 80}, {0.5f, 80},
                 {-0.5f, 80}, {0.5f, 80}, {-0.5f, 80}, {0.5f, 40}};
    for (const auto& bend : bends) {
        const float turn = bend.turn;
        Drive(0.7f, turn);
        for (int frame = 0; frame < bend.frames; ++frame) {
            Frame();
            const engine::Transform& target = *camera.ActiveFollowTarget;
            // Points from the camera to the target, so it lines up with the velocity when the
            // camera is behind the bike.
            const Vector3 offset = target.position() - camera.transform().position();
            const float distance = offset.magnitude();
            // Fatal, so the test stops at the first bad frame and does not report hundreds of
            // them.
            ASSERT_GE(distance, nearest - 1e-3f) << "frame " << frame;
            ASSERT_LE(distance, furthest) << "frame " << frame;
            const Vector3 velocity = vehicle.BikeControl->selfRigidbody()->velocity();
            // At a crawl the direction of the velocity says little about where the bike is
            // heading, so slow frames are not counted.
            if (velocity.magnitude() > 3) {
                ++framesMoving;
                // Height is dropped because the camera looks down from above, and that tilt would
                // add to the angle.
                const Vector3 planarOffset{offset.x, 0, offset.z}, planarVelocity{velocity.x, 0, velocity.z};
                if (Vector3::Angle(planarOffset, planarVelocity) < 45) ++framesBehind;
            }
            const float yaw = vehicle.BikeControl->transform().eulerAngles().y;
            // Absolute steps add up, so left and right bends do not cancel out. DeltaAngle takes
            // the short way round: from 359 to 1 degree counts as 2, not 358.
            turned += std::fabs(engine::Mathf::DeltaAngle(lastYaw, yaw));
            lastYaw = yaw;
        }
    }
    EXPECT_GT(turned, 180) << "bends both ways";
    // The bends last 560 frames in all. Without this minimum, the share below could be met by a
    // handful of frames.
    ASSERT_GT(framesMoving, 500);
    // With all 560 frames moving, the limit is 532, so at least 533 must have the camera behind.
    EXPECT_GT(framesBehind, framesMoving * 95 / 100) << "behind the riding bike";
}

TEST_F(CameraCityRide, TheRidingBikeFillsTheLowerMiddleOfTheThirdPersonView) {
    CameraManager& camera = *CameraManager::Instance;
    ASSERT_EQ(camera.CameraAngle, CameraManager::ThirdPersonAngle);
    ASSERT_TRUE(camera.MainCamera);
    const VehicleData& vehicle = *VehicleManager::Instance->GetActiveVehicle();
    const RiderConfig* rider = vehicle.Container->GetComponentInChildren<RiderConfig>();
    ASSERT_NE(rider, nullptr);
    Drive(1, 0);
    Run(3);
    // Each of the 60 frames has to pass, so a brief swing of the camera shows up as well.
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        // Viewport units: 0 at the bottom, 1 at the top.
        const engine::Transform& bike = vehicle.BikeControl->transform();
        // The bike's own position stands in for the wheels, and the head bone below for the
        // helmet.
        const Vector3 wheels = camera.MainCamera->WorldToViewportPoint(bike.position());
        const Vector3 helmet =
            camera.MainCamera->WorldToViewportPoint(rider->bone(engine::HumanBone::Head)->position());
        // Checked first, because the viewport x and y of a point behind the camera mean nothing.
        ASSERT_GT(wheels.z, 0) << "in front of the camera, frame " << frame;
        EXPECT_NEAR(wheels.x, 0.5f, 0.1f) << "frame " << frame;
        EXPECT_GT(wheels.y, 0.15f) << "clear of the bottom edge, frame " << frame;
        EXPECT_LT(helmet.y, 0.6f) << "below the horizon line, frame " << frame;
        // The bike and rider must span more than 15% of the picture's height.
        EXPECT_GT(helmet.y - wheels.y, 0.15f) << "large enough to read, frame " << frame;
    }
}

// The rider's eye: inside the helmet, which is not drawn for it, looking down the road over the
// handlebars, whose grips are in the picture.
TEST_F(CameraCityRide, TheFirstPersonViewLooksOverTheHandlebarsFromInsideTheHelmet) {
    CameraManager& camera = *CameraManager::Instance;
    // One step on from third person is first person.
    camera.NextCameraAngle();
    ASSERT_EQ(camera.CameraAngle, CameraManager::FirstPersonAngle);
    const VehicleData& vehicle = *VehicleManager::Instance->GetActiveVehicle();
    const RiderConfig* rider = vehicle.Container->GetComponentInChildren<RiderConfig>();
    ASSERT_NE(rider, nullptr);
    Drive(1, 0);
    Run(3);
    const engine::Transform& view = camera.transform();
    const engine::Transform& head = *rider->bone(engine::HumanBone::Head);
    const engine::Transform& bike = vehicle.BikeControl->transform();
    // The bike is moving at speed by now, so a view that lagged behind the head would show up
    // here.
    EXPECT_LT((view.position() - head.position()).magnitude(), 0.3f) << "at the rider's eyes";
    // The helmet's renderer sits on the head bone's own object, so no search through the children
    // is needed.
    const auto* helmet = head.gameObject().GetComponent<engine::Renderer>();
    ASSERT_NE(helmet, nullptr);
    EXPECT_FALSE(helmet->enabled()) << "the helmet is not drawn around the eye";
    // The dot product of two unit vectors exceeds 0.9 when they are less than about 26 degrees
    // apart.
    EXPECT_GT(Vector3::Dot(view.forward(), bike.forward()), 0.9f) << "looking down the road";
    const BikeConfig* config = vehicle.Container->GetComponentInChildren<BikeConfig>();
    ASSERT_NE(config, nullptr);
    const engine::Camera* eye = engine::Camera::main();
    // The points that the rider's hands are set to reach serve as the grip positions.
    for (const engine::Transform* grip : {config->bikeAnimationSettings.IKPoints.RightHand.get(),
                                          config->bikeAnimationSettings.IKPoints.LeftHand.get()}) {
        ASSERT_NE(grip, nullptr);
        const Vector3 seen = eye->WorldToViewportPoint(grip->position());
        EXPECT_GT(seen.z, 0) << "the grip is ahead of the eye";
        // Both grips must lie inside the left, right and bottom edges and below mid-height, which
        // leaves the upper half free for the road.
        EXPECT_TRUE(seen.x > 0 && seen.x < 1 && seen.y > 0 && seen.y < 0.5f)
            << "the grip shows in the lower half of the picture, at " << seen.x << ", " << seen.y;
    }
}

}  // namespace
