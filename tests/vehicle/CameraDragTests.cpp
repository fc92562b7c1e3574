// The camera's touch control and the showroom orbit: the slow auto-orbit (also while paused), drags,
// pinches, the wheel and the double tap on the showroom and in-game drag areas, the wait before the
// auto-orbit comes back, the orbit's radius and look point per view, and the workshop's look offset.
#include <gtest/gtest.h>

#include <cmath>

#include "core/InputManager.h"
#include "platform/engine/Time.h"
#include "platform/input/ControllerSlots.h"
#include "platform/input/InputSystem.h"
#include "ui/ScreenManager.h"
#include "vehicle/CameraFixture.h"
#include "vehicle/PlayerDragHandler.h"

namespace camera_test {
namespace {

using Phase = engine::WidgetEvents::Phase;
using engine::Vector2;

// An empty spot of the bike-select and in-game screens, in screen pixels.
constexpr Vector2 EmptySpot{640, 450};
// One drag step: 20 pixels, 20 design units on the 1280 x 720 test screen.
constexpr float Step = 20;

class CameraDrag : public CameraFixture {
protected:
    // A finger put down and dragged past the drag threshold.
    static void StartDrag(int finger, Vector2 at) {
        engine::WidgetEvents::Touch(finger, Phase::Began, at);
        engine::WidgetEvents::Touch(finger, Phase::Moved, at + Vector2(0, 60));
    }
    static void MoveTo(int finger, Vector2 at) { engine::WidgetEvents::Touch(finger, Phase::Moved, at); }
    static void Lift(int finger, Vector2 at) { engine::WidgetEvents::Touch(finger, Phase::Ended, at); }
    static void TapAt(Vector2 at) {
        engine::WidgetEvents::Touch(0, Phase::Began, at);
        engine::WidgetEvents::Touch(0, Phase::Ended, at);
    }
};

TEST_F(CameraDrag, TheShowroomOrbitsSlowlyByItselfAlsoWhilePaused) {
    const float start = camera->activeManualAngleChange;
    Run(1);
    EXPECT_NEAR(camera->activeManualAngleChange, start + 0.1f, 1e-3f);
    engine::Time::SetTimeScale(0);
    Run(1);
    EXPECT_NEAR(camera->activeManualAngleChange, start + 0.2f, 1e-3f);
}

TEST_F(CameraDrag, DraggingTurnsAndRaisesTheOrbitAndHoldsTheAutoOrbitUntilFiveSecondsAfterRelease) {
    StartDrag(0, EmptySpot);
    Vector2 finger = EmptySpot + Vector2(0, 60);
    const float angle = camera->activeManualAngleChange;
    const float height = camera->activeManualHeightChange;
    for (int step = 0; step < 3; ++step) MoveTo(0, finger = finger + Vector2(Step, 0));
    EXPECT_NEAR(camera->activeManualAngleChange, angle - 3 * Step / 360, 1e-4f);
    MoveTo(0, finger = finger + Vector2(0, 36));
    EXPECT_NEAR(camera->activeManualHeightChange, height + 0.5f * 36 / 180, 1e-4f);
    // A big flick turns by at most 0.2 per event.
    MoveTo(0, finger = finger + Vector2(-400, 0));
    EXPECT_NEAR(camera->activeManualAngleChange, angle - 3 * Step / 360 + 0.2f, 1e-4f);
    EXPECT_EQ(MessageShown(), "") << "no hint in the showroom";

    const float held = camera->activeManualAngleChange;
    Run(6);
    EXPECT_EQ(camera->activeManualAngleChange, held) << "the finger is still down";
    EXPECT_FLOAT_EQ(camera->remainingWaitTimeForAutoControl, 5);
    Lift(0, finger);
    Run(4.9f);
    EXPECT_EQ(camera->activeManualAngleChange, held);
    Run(1);
    EXPECT_GT(camera->activeManualAngleChange, held) << "orbiting again";
    EXPECT_LT(camera->activeManualHeightChange, height + 0.1f) << "the height eases back";
}

TEST_F(CameraDrag, PinchAndWheelZoomTheShowroomWithinItsLimitsAndADoubleTapResets) {
    const Vector2 left{500, 450}, right{780, 450};
    StartDrag(0, left);
    StartDrag(1, right);  // from here on both fingers drag: a pinch, measured from now
    const float zoom = camera->activeManualZoomChange;
    MoveTo(0, left + Vector2(-20, 60));  // 20 pixels further apart
    MoveTo(1, right + Vector2(20, 60));  // and 20 more
    EXPECT_NEAR(camera->activeManualZoomChange, zoom - 0.4f, 1e-4f);
    MoveTo(1, right + Vector2(2000, 60));
    EXPECT_FLOAT_EQ(camera->activeManualZoomChange, -1);
    Lift(1, right + Vector2(2000, 60));
    Lift(0, left + Vector2(-20, 60));
    EXPECT_FALSE(camera->isManualTouchActive);

    engine::WidgetEvents::Scroll(EmptySpot, 5);
    EXPECT_NEAR(camera->activeManualZoomChange, -0.5f, 1e-4f);
    engine::WidgetEvents::Scroll(EmptySpot, 100);
    EXPECT_FLOAT_EQ(camera->activeManualZoomChange, 2);

    camera->activeManualAngleChange = 1;
    camera->activeManualHeightChange = 0.5f;
    TapAt(EmptySpot);
    Frame();
    TapAt(EmptySpot);
    EXPECT_EQ(camera->activeManualAngleChange, 0);
    EXPECT_EQ(camera->activeManualZoomChange, 0);
    EXPECT_EQ(camera->activeManualHeightChange, 0);
    EXPECT_EQ(camera->remainingWaitTimeForAutoControl, 0);
}

// The orbit's radius is the zoom plus 2 (garage) or 2.5 (rider select), 2 below the origin (plus the
// height change), pulled in 0.35 along the view; the camera looks at the target's look point.
TEST_F(CameraDrag, TheOrbitStandsAtItsRadiusAndLooksAtTheShowroomTarget) {
    engine::GameObject* bike = engine::GameObject::Create("Showroom Bike");
    bike->transform().SetPosition({0, -2.95f, 0});
    camera->SetFollowTarget(&bike->transform());
    struct Case {
        CameraMode mode;
        float radius;
        float lift;
    };
    for (const Case& c : {Case{CameraMode::Garage, 2, 0.5f}, Case{CameraMode::RiderSelect, 2.5f, 1.25f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        camera->SetCameraMode(c.mode, false);
        camera->ResetManualCameraMovement(true);
        camera->MoveZoomDeltaGarage(1);
        camera->MoveHeightDeltaGarage(-1);  // half a unit up
        Run(3);
        const Vector3 forward = camera->transform().forward();
        const Vector3 orbit = CameraPosition() + forward * 0.35f;
        EXPECT_NEAR(PlanarDistance(orbit, Vector3::zero), c.radius + 1, 0.01f);
        EXPECT_NEAR(orbit.y, -2 + 0.5f, 0.01f);
        const Vector3 look = bike->transform().position() + Vector3(0, c.lift, 0);
        EXPECT_LT(Vector3::Angle(forward, look - CameraPosition()), 0.5f);
    }
}

TEST_F(CameraDrag, TheWorkshopShiftsTheLookPointToTheSideAndBack) {
    ScreenManager::instance->SetScreen(Screen::BikeCustomise, true, true);
    Frame();
    const float perFrame = camera->angleAdjustment.magnitude();
    EXPECT_NEAR(perFrame, FrameTime, 1e-4f) << "at most dt a frame";
    Run(1);
    EXPECT_NEAR(camera->angleAdjustment.magnitude(), 0.25f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(camera->angleAdjustment, camera->transform().right()), 0, 5);
    ScreenManager::instance->SetScreen(Screen::BikeSelect, true, true);
    Run(1);
    EXPECT_EQ(camera->angleAdjustment, Vector3::zero);
}

class IngameCameraDrag : public CameraDrag {
protected:
    void SetUp() override {
        CameraDrag::SetUp();
        ScreenManager::instance->SetScreen(Screen::Ingame, true, true);
        StartFollowing({0, 0, 0}, 0);
        Frame();
        ClearMessage();
        camera->activeManualAngleChange = 0;
    }
};

TEST_F(IngameCameraDrag, DraggingTurnsTheFollowCameraAndShowsTheHint) {
    ASSERT_NE(PlayerDragHandler::Instance, nullptr);
    StartDrag(0, EmptySpot);
    const float height = camera->activeManualHeightChange;
    MoveTo(0, EmptySpot + Vector2(Step, 60));
    EXPECT_NEAR(camera->activeManualAngleChange, 90 * Step / 360, 1e-3f) << "a quarter degree per unit";
    EXPECT_EQ(height, camera->activeManualHeightChange);
    EXPECT_TRUE(camera->isManualTouchActive);
    EXPECT_NE(MessageShown().find("YOU CAN RESET IT BY DOUBLE TAPPING THE SCREEN!"), std::string::npos);
    Lift(0, EmptySpot);
    EXPECT_FALSE(camera->isManualTouchActive);
}

TEST_F(IngameCameraDrag, AFingerOnAButtonIsNoPartOfAPinch) {
    // One finger drags from the pause button, the other on the drag area: a turn, not a pinch.
    const Vector2 pauseButton{24 + 10, 720 - 24 - 40};
    engine::WidgetEvents::Touch(1, Phase::Began, pauseButton);
    MoveTo(1, pauseButton + Vector2(60, 0));  // dragging, still over the button
    StartDrag(0, EmptySpot);
    const float zoom = camera->activeManualZoomChange;
    MoveTo(0, EmptySpot + Vector2(Step, 60));
    EXPECT_EQ(camera->activeManualZoomChange, zoom);
    EXPECT_NEAR(camera->activeManualAngleChange, 90 * Step / 360, 1e-3f);
    EXPECT_FALSE(PlayerDragHandler::Instance->LastFramePinch);
}

// The right stick turns and raises the camera only while it is pushed: at rest it is no manual control.
TEST_F(IngameCameraDrag, TheRightStickTurnsAndRaisesTheCameraOnlyWhilePushed) {
    using engine::ControllerSlots;
    engine::InputSystem::Current()->axes() =
        engine::InputAxes::LoadFile(std::string(DRIVORA_CONTENT_DIR) + "/axes.json");  // the sticks' axes
    const int pad = keys->PlugController("Xbox Wireless Controller");
    keys->SetControllerAxis(pad, ControllerSlots::kLeftStickX, 0.5f);  // the controller takes over
    Run(0.2f);
    ASSERT_TRUE(InputManager::Instance->IsControllerActive);
    EXPECT_EQ(camera->activeManualAngleChange, 0);
    EXPECT_EQ(camera->remainingWaitTimeForAutoControl, 0);
    EXPECT_EQ(MessageShown(), "") << "no hint before the player touches the camera";

    keys->SetControllerAxis(pad, ControllerSlots::kRightStickX, 1);
    Run(0.5f);
    // 90 degrees per unit of MoveAngleDelta, fed by -1/25 of the stick each frame.
    EXPECT_NEAR(camera->activeManualAngleChange, -30 * 90.0f / -25, 0.5f);
    EXPECT_NE(MessageShown(), "");
    keys->SetControllerAxis(pad, ControllerSlots::kRightStickX, 0);
    keys->SetControllerAxis(pad, ControllerSlots::kRightStickY, 1);
    Run(0.5f);
    EXPECT_LT(camera->activeManualHeightChange, 0) << "pushed up, the camera goes down";
    keys->SetControllerAxis(pad, ControllerSlots::kRightStickY, 0);
    const float angle = camera->activeManualAngleChange;
    Run(1);
    EXPECT_EQ(camera->activeManualAngleChange, angle);
    EXPECT_NEAR(camera->remainingWaitTimeForAutoControl, 4, 0.05f) << "the wait runs down at rest";
}

}  // namespace
}  // namespace camera_test
