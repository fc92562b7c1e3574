// The camera's modes and angles: cycling and its messages, what the level enter sets silently, the
// stored angle, the lens per angle and per mode, and the one-time manual-control hint.
#include <gtest/gtest.h>

#include <string>

#include "core/SaveDataManager.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/ScreenManager.h"
#include "vehicle/CameraFixture.h"

namespace camera_test {
namespace {

// Checks the camera's stored state against what the player sees: the angle, the lens, the
// on-screen message and the saved preference. Tests act through the camera's own methods, a tap on
// the ingame button or a full level enter, and then read those results back. A message stays
// readable after it is shown, so tests clear it before an action whose message, or silence, they
// want to judge. The expected texts are compared whole, markup included.
std::string AngleMessage(const char* name) {
    return std::string("CAMERA ANGLE SWITCHED\n[sup][FFFFFFAA]") + name + "[-][/sup]";
}

const std::string ManualHintText =
    "YOU'VE MANUALLY ROTATED THE CAMERA\n[sup][FFFFFFAA]YOU CAN RESET IT BY DOUBLE TAPPING THE "
    "SCREEN![-][/sup]";

using CameraAngles = CameraFixture;

TEST_F(CameraAngles, TheCameraButtonCyclesFiveAnglesAnnouncingAndStoringEach) {
    StartFollowing({0, 0, 0}, 0);
    struct Step {
        int angle;
        const char* name;
        float nearClip;
        float height;  // the height the follow step starts from
    };
    // One row per tap, in cycle order. The ride starts in third person, angle 0, so the first tap
    // gives 1 and the fifth wraps from 4 back to 0.
    const Step steps[] = {{1, "1ST PERSON CAMERA", 0.01f, 3},
                          {2, "SIDE CAMERA", 0.1f, 2.5f},
                          {3, "FAR CAMERA", 0.1f, 7},
                          {4, "CINEMATIC CHASE CAMERA", 0.1f, 10},
                          {0, "3RD PERSON CAMERA", 0.1f, 3}};
    // The button belongs to the ingame screen, which has to be showing before it can be tapped.
    ScreenManager::instance->SetScreen(Screen::Ingame, true, true);
    Frame();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Without this, the message of the previous tap could still be there when the next one is
        // checked.
        ClearMessage();
        Tap(Screen::Ingame, "Menu Buttons/Camera");
        EXPECT_EQ(camera->CameraAngle, step.angle);
        EXPECT_EQ(MessageShown(), AngleMessage(step.name));
        EXPECT_FLOAT_EQ(Lens().nearClipPlane, step.nearClip);
        EXPECT_FLOAT_EQ(Lens().fieldOfView, 60);
        // The follow height is not compared for first person, so the height in that row has no
        // effect.
        if (step.angle != CameraManager::FirstPersonAngle) {
            EXPECT_FLOAT_EQ(camera->lastWantedHeightAdjustment, step.height);
        }
        // The fallback of -1 is no valid angle, so a missing entry cannot pass for a stored third
        // person, which is 0.
        EXPECT_EQ(engine::PreferenceStore::Get().GetInt("CameraAngle", -1), step.angle);
    }
    EXPECT_TRUE(camera->HasCameraAngleBeenChangedThisSession);
}

TEST_F(CameraAngles, AngleChangesNotMadeByThePlayerAreSilentAndResetZoomHeightAndWait) {
    StartFollowing({0, 0, 0}, 0, CameraManager::FarAngle);
    // All four values start non-zero so that each reset, and the one value that is kept, can be
    // told apart.
    camera->activeManualAngleChange = 30;
    camera->activeManualZoomChange = 4;
    camera->activeManualHeightChange = 2;
    camera->remainingWaitTimeForAutoControl = 3;
    ClearMessage();
    // False marks a change the player did not make. The id 0 is then ignored and the far angle
    // stays.
    camera->SetCameraAngle(0, false);
    EXPECT_EQ(camera->CameraAngle, CameraManager::FarAngle) << "the stored angle applies, not the id";
    EXPECT_EQ(MessageShown(), "");
    EXPECT_FALSE(camera->HasCameraAngleBeenChangedThisSession);
    EXPECT_EQ(camera->activeManualZoomChange, 0);
    EXPECT_EQ(camera->activeManualHeightChange, 0);
    EXPECT_EQ(camera->remainingWaitTimeForAutoControl, 0);
    EXPECT_EQ(camera->activeManualAngleChange, 30) << "the yaw offset stays";
}

TEST_F(CameraAngles, EnteringACityKeepsTheStoredAngleWithoutAMessage) {
    SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
    // Written straight to the field, so the setup itself announces nothing.
    camera->CameraAngle = CameraManager::SideAngle;
    GameManager::Instance->EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 3));
    EXPECT_EQ(camera->CurrentCameraMode, CameraMode::Ingame);
    EXPECT_EQ(camera->CameraAngle, CameraManager::SideAngle);
    EXPECT_EQ(MessageShown(), "");
    // 2.5 is the side camera's follow height, which shows that the kept angle was also applied and
    // not merely remembered.
    EXPECT_FLOAT_EQ(camera->lastWantedHeightAdjustment, 2.5f);
}

// The first-frame load: a stored angle the camera does not have counts as third person.
class StoredCameraAngle : public testing_support::MainSceneFixture,
                          public testing::WithParamInterface<int> {};

TEST_P(StoredCameraAngle, LoadsOnTheFirstFrameWithinTheFiveAngles) {
    const int stored = GetParam();
    // Has to be stored before the boot, because the camera reads it on its first frame.
    engine::PreferenceStore::Get().SetInt("CameraAngle", stored);
    BootToGarage();
    // 3 and 4 are kept, while 5, 7 and -1 all become 0.
    EXPECT_EQ(CameraManager::Instance->CameraAngle, stored >= 0 && stored <= 4 ? stored : 0);
}

// Covers both sides of the upper limit, a value further out and a negative one.
INSTANTIATE_TEST_SUITE_P(Camera, StoredCameraAngle, testing::Values(3, 4, 5, 7, -1));

TEST_F(CameraAngles, ShowroomModesJumpToTheirStartOnceAndKeepTheLensAtSixtyDegrees) {
    // The jump is only confirmed through the log here, so logging is switched on first.
    camera->debugLogging = true;
    camera->SetCameraMode(CameraMode::Menu, false);
    // Moved away from the garage start so that a jump back to it can be seen.
    camera->transform().SetPosition({50, 50, 50});
    camera->SetCameraMode(CameraMode::Garage, false);
    const engine::Transform& start = *camera->garageTargetTransform;
    EXPECT_EQ(CameraPosition(), start.position());
    EXPECT_EQ(camera->transform().rotation(), start.rotation());
    // The cached position has to follow the jump too, or its readers would still get the old
    // place.
    EXPECT_EQ(camera->GetCachedMainCameraPosition(), start.position());
    EXPECT_TRUE(Logged("Force setting pos"));

    camera->transform().SetPosition({5, 5, 5});
    camera->SetCameraMode(CameraMode::Garage, false);
    EXPECT_EQ(CameraPosition(), Vector3(5, 5, 5)) << "already in the garage: no jump";
    // Rider select shares the garage's start point. Entering it is a real change of mode, so the
    // camera jumps again.
    camera->SetCameraMode(CameraMode::RiderSelect, false);
    EXPECT_EQ(CameraPosition(), start.position());

    camera->SetCameraFOV(80);
    camera->UpdateFOV(true);
    // From the base of 60 to the requested 80 is a widening of 20; half of that gives 70.
    EXPECT_FLOAT_EQ(Lens().fieldOfView, 70) << "half of the widening";
    camera->UpdateFOV(false);
    EXPECT_FLOAT_EQ(Lens().fieldOfView, 80);
    camera->SetCameraMode(CameraMode::Garage, false);
    // The mode change drops the 80 set above and returns to the base angle.
    EXPECT_FLOAT_EQ(Lens().fieldOfView, 60);
    EXPECT_FLOAT_EQ(Lens().nearClipPlane, 0.1f);
    EXPECT_FALSE(camera->IsHalfFOVMode);
}

// Each manual control shows the reset hint when it is the first of the player record, and only then.
class ManualHint : public CameraFixture, public testing::WithParamInterface<int> {};

TEST_P(ManualHint, IsShownOnceOnTheFirstManualChangeAndRemembered) {
    StartFollowing({0, 0, 0}, 0);
    ClearMessage();
    // Kept as a lambda because the same control has to be used twice: first to bring up the hint,
    // then to show that it stays away.
    const auto act = [this] {
        switch (GetParam()) {
            case 0:
                camera->MoveAngleDelta(0.1f);
                break;
            case 1:
                camera->MoveZoomDelta(0.1f);
                break;
            default:
                camera->MoveHeightDelta(0.1f);
                break;
        }
    };
    act();
    EXPECT_EQ(MessageShown(), ManualHintText);
    EXPECT_FLOAT_EQ(IngameMessageManager::Instance->ActiveMessageFadeTime, 5);
    // The manual change also holds off automatic control for 5 seconds.
    EXPECT_FLOAT_EQ(camera->remainingWaitTimeForAutoControl, 5);
    EXPECT_TRUE(SaveDataManager::Instance->PlayerAnalytics.HasHadCameraDoubleTapHint);
    // Cleared in memory only, so after LoadData a true value can only have come from the saved
    // record.
    SaveDataManager::Instance->PlayerAnalytics.HasHadCameraDoubleTapHint = false;
    SaveDataManager::Instance->LoadData();
    EXPECT_TRUE(SaveDataManager::Instance->PlayerAnalytics.HasHadCameraDoubleTapHint) << "saved at once";

    ClearMessage();
    act();
    // The hint is remembered for the player and not per control, so turning the camera after a
    // zoom or height change stays silent too.
    camera->MoveAngleDelta(0.1f);
    EXPECT_EQ(MessageShown(), "");
}

// 0 turns the camera, 1 zooms and 2 reaches the default branch, which changes the height.
INSTANTIATE_TEST_SUITE_P(Camera, ManualHint, testing::Values(0, 1, 2));

TEST_F(CameraAngles, ShowroomControlsGiveNoHint) {
    ClearMessage();
    camera->MoveAngleDeltaGarage(0.1f);
    camera->MoveZoomDeltaGarage(0.1f);
    camera->MoveHeightDeltaGarage(0.1f);
    EXPECT_EQ(MessageShown(), "");
    // The hint is not used up in the garage, so the first manual change on a ride can still show
    // it.
    EXPECT_FALSE(SaveDataManager::Instance->PlayerAnalytics.HasHadCameraDoubleTapHint);
}

}  // namespace
}  // namespace camera_test
