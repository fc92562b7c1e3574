// The in-game follow camera: where each angle stands and looks, staying behind through turns at 60 and
// 20 frames a second, following while paused, the heading kept while stationary (and seeded at level
// entry), zero-length frames, the world wrap, pitch follow and first person.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Time.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraFixture.h"
#include "vehicle/VehicleManager.h"

namespace camera_test {
namespace {

constexpr float Frame60 = 1.0f / 60, Frame20 = 1.0f / 20;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using FollowCamera = CameraFixture;

TEST_F(FollowCamera, EachAngleStandsAndLooksWhereItShould) {
    struct Case {
        int angle;
        Vector3 position;  // for a target at the origin facing +z
        float lift;
    };
    const Case cases[] = {{CameraManager::ThirdPersonAngle, {0, 3, -6}, 1.5f},
                          {CameraManager::SideAngle, {-2.5f, 2.5f, -2.5f}, 0.75f},
                          {CameraManager::FarAngle, {0, 7, -15}, 5},
                          {CameraManager::CinematicChaseAngle, {0, 10, -15}, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        StartFollowing({0, 0, 0}, 0, c.angle);
        Run(6);
        ExpectNear(CameraPosition(), c.position, 0.02f);
        const Vector3 look = (Vector3(0, c.lift, 0) - CameraPosition()).normalized();
        ExpectNear(camera->transform().forward(), look, 0.01f);
    }
}

// A lap of turns: the camera keeps its distance and stays behind, and moves smoothly from frame to frame.
class FollowAtFrameRate : public CameraFixture, public testing::WithParamInterface<float> {};

TEST_P(FollowAtFrameRate, StaysBehindTheTargetThroughALapOfTurns) {
    const float frameTime = GetParam();
    const float speed = 20;
    StartFollowing({0, 0, 0}, 0);
    Ride(1, frameTime, speed, 0);
    Vector3 last = CameraPosition();
    float largestStep = 0;
    // Left and right at 45 degrees a second: a full lap of turning each way.
    for (float turn : {45.0f, -45.0f}) {
        Ride(8, frameTime, speed, turn, [&] {
            EXPECT_NEAR(PlanarDistance(CameraPosition(), target->position()), 6, 1e-3f);
            EXPECT_NEAR(CameraPosition().y - target->position().y, 3, 1e-3f);
            EXPECT_LT(std::fabs(engine::Mathf::DeltaAngle(HeadingToTarget(), target->eulerAngles().y)), 30)
                << "behind the target";
            largestStep = std::fmax(largestStep, Vector3::Distance(CameraPosition(), last));
            last = CameraPosition();
        });
    }
    EXPECT_LT(largestStep, speed * frameTime * 1.5f) << "no jumps between frames";
}

INSTANTIATE_TEST_SUITE_P(Camera, FollowAtFrameRate, testing::Values(Frame60, Frame20));

TEST_F(FollowCamera, FollowsWhilePausedOnUnscaledTime) {
    StartFollowing({0, 0, 0}, 0);
    Run(3);
    GameManager::Instance->SetPausedState(true);
    ASSERT_EQ(engine::Time::timeScale(), 0);
    Ride(2, Frame60, 10, 0);
    ExpectNear(CameraPosition(), target->position() + Vector3(0, 3, -6), 0.02f);
}

TEST_F(FollowCamera, AStationaryTargetKeepsItsLastHeading) {
    StartFollowing({0, 0, 0}, 0);
    Ride(3, Frame60, 10, 90);  // ends facing about 270
    const float heading = camera->LastTargetAngle;
    // Standing still, even turned round on the spot: the camera keeps the heading it had.
    target->SetRotation(Quaternion::Euler(0, 45, 0));
    Ride(3, Frame60, 0, 0);
    EXPECT_FLOAT_EQ(camera->LastTargetAngle, heading);
    // Creeping below one unit a second does not turn it either.
    Ride(2, Frame60, 0.9f, 0);
    EXPECT_FLOAT_EQ(camera->LastTargetAngle, heading);
    EXPECT_LT(std::fabs(engine::Mathf::DeltaAngle(HeadingToTarget(), heading)), 0.5f);
}

TEST_F(FollowCamera, EnteringTheLevelSeedsTheHeadingFromTheTarget) {
    // The last level left the follow state far away; the new bike stands still facing 30 degrees.
    camera->LastPosition = {0, 0, 0};
    camera->LastTargetAngle = 200;
    camera->LastVelocity = {3, 0, 3};
    StartFollowing({100, 0, 0}, 30);
    EXPECT_EQ(camera->LastPosition, Vector3(100, 0, 0));
    EXPECT_EQ(camera->LastVelocity, Vector3::zero);
    EXPECT_NEAR(camera->LastTargetAngle, 30, 1e-3f);
    Run(4);
    EXPECT_NEAR(camera->LastTargetAngle, 30, 1e-3f) << "no heading from the old position";
    EXPECT_LT(std::fabs(engine::Mathf::DeltaAngle(HeadingToTarget(), 30)), 0.5f);
}

TEST_F(FollowCamera, AFrameOfZeroLengthTakesNoSpeedSample) {
    StartFollowing({0, 0, 0}, 0);
    Ride(1, Frame60, 10, 0);
    const Vector3 velocity = camera->LastVelocity;
    target->SetPosition(target->position() + Vector3(1, 0, 0));
    Frame(0);
    EXPECT_EQ(camera->LastVelocity, velocity);
    EXPECT_TRUE(std::isfinite(CameraPosition().x) && std::isfinite(camera->LastTargetAngle));
    Ride(1, Frame60, 10, 0);
    EXPECT_TRUE(std::isfinite(CameraPosition().x));
}

TEST_F(FollowCamera, TheWorldWrapMovesTheCameraWithoutAJump) {
    const Vector3 wrap{-2000, 0, 0};
    StartFollowing({990, 0, 0}, 90);
    Ride(2, Frame60, 15, 0);
    const Vector3 offset = CameraPosition() - target->position();
    const float heading = camera->LastTargetAngle;

    // The camera is told first; the target follows in a later frame. Until then the follow step waits.
    camera->SeamlessTeleport(wrap);
    const Vector3 shifted = CameraPosition();
    Frame();
    EXPECT_EQ(CameraPosition(), shifted);
    target->SetPosition(target->position() + wrap);
    Ride(Frame60, Frame60, 15, 0);
    EXPECT_FALSE(camera->HasBeenTeleported);
    ExpectNear(CameraPosition() - target->position(), offset, 0.05f);
    EXPECT_NEAR(camera->LastTargetAngle, heading, 0.5f);

    // Both moved in one frame, as the bike's step does it.
    camera->SeamlessTeleport(wrap * -1.0f);
    target->SetPosition(target->position() - wrap);
    Ride(Frame60, Frame60, 15, 0);
    ExpectNear(CameraPosition() - target->position(), offset, 0.05f);
    EXPECT_NEAR(camera->LastTargetAngle, heading, 0.5f);
}

// Pitch follow settles by the pitch and by whether the camera sees the target from behind.
TEST_F(FollowCamera, PitchFollowRaisesAndTiltsTheCameraByTheSlope) {
    struct Case {
        float pitch;     // positive noses down
        bool reversing;  // the target moves backwards: the camera sees it from in front
        float settled;
    };
    // At rest the nose must pass 15 degrees; once following, 5 (40 degrees is 35/175 = 0.2 deep).
    const Case cases[] = {{40, false, 0.6f * 0.2f},
                          {-40, false, -1.5f * 0.2f},
                          {40, true, -1.5f * 0.2f},
                          {-40, true, 0.6f * 0.2f},
                          {10, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << (c.reversing ? " reversing" : ""));
        StartFollowing({0, 0, 0}, c.reversing ? 180 : 0);
        Ride(1, Frame60, c.reversing ? -3.0f : 3.0f, 0);
        target->SetRotation(Quaternion::Euler(c.pitch, c.reversing ? 180 : 0, 0));
        float previous = camera->LookChangePercent;
        for (int frame = 0; frame < 120; ++frame) {
            target->SetPosition(target->position() + Vector3(0, 0, 3 * Frame60));
            Frame();
            EXPECT_LE(std::fabs(camera->LookChangePercent - previous), 2 * Frame60 + 1e-5f);
            previous = camera->LookChangePercent;
        }
        EXPECT_NEAR(camera->LookChangePercent, c.settled, 1e-4f);
        EXPECT_NEAR(CameraPosition().y - target->position().y, 3 + 3 * c.settled, 1e-3f);
        // Back on the level, it returns to 0 at 2 a second.
        target->SetRotation(Quaternion::Euler(0, c.reversing ? 180 : 0, 0));
        Run(0.5f);
        EXPECT_EQ(camera->LookChangePercent, 0);
    }
}

// The first-person view sits on the bike's own transform; manual control is clamped and kept, not shown.
TEST_F(FollowCamera, FirstPersonSitsOnTheBikeAndClampsManualControl) {
    // A bike record as the loader hands it over (its controller stays asleep: only its record is read).
    engine::GameObject* bike = engine::GameObject::Create("Bike");
    bike->SetActive(false);
    engine::GameObject* firstPerson = engine::GameObject::Create("First Person", &bike->transform());
    firstPerson->transform().SetLocalPosition({0, 1.4f, 0.2f});
    auto* control = bike->AddComponent<BikeControl>();
    control->bikeData.Camera1stPersonTransform = &firstPerson->transform();
    VehicleManager::Instance->activeBikeControl = control;

    StartFollowing({0, 0, 0}, 0, CameraManager::FirstPersonAngle);
    EXPECT_FLOAT_EQ(Lens().nearClipPlane, 0.01f);
    EXPECT_TRUE(camera->IsHalfFOVMode);
    bike->transform().SetPositionAndRotation({10, 0, 5}, Quaternion::Euler(0, 90, 0));
    Run(2);
    ExpectNear(CameraPosition(), firstPerson->transform().position());
    EXPECT_LT(Quaternion::Angle(camera->transform().rotation(), firstPerson->transform().rotation()), 0.5f);

    camera->MoveAngleDelta(-5);
    EXPECT_FLOAT_EQ(camera->activeManualAngleChange, 80);
    camera->MoveAngleDelta(5);
    EXPECT_FLOAT_EQ(camera->activeManualAngleChange, -80);
    camera->MoveHeightDelta(1);
    EXPECT_FLOAT_EQ(camera->activeManualHeightChange, -30);
    camera->MoveZoomDelta(100);
    EXPECT_FLOAT_EQ(camera->activeManualZoomChange, 15);
    Run(0.5f);
    ExpectNear(CameraPosition(), firstPerson->transform().position());
    VehicleManager::Instance->activeBikeControl = nullptr;
}

TEST_F(FollowCamera, ManualControlOffsetsTheViewUntilTheWaitRunsOut) {
    StartFollowing({0, 0, 0}, 0);
    Run(3);
    camera->activeManualAngleChange = 0;
    camera->MoveAngleDelta(-1);  // +90 degrees of yaw
    EXPECT_FLOAT_EQ(camera->activeManualAngleChange, 90);
    camera->MoveZoomDelta(1 / (90 * Frame60));  // +1 unit of distance (the last frame's time)
    camera->MoveHeightDelta(-1 / (50 * Frame60));
    EXPECT_NEAR(camera->activeManualZoomChange, 1, 1e-3f);
    EXPECT_NEAR(camera->activeManualHeightChange, 1, 1e-3f);
    Run(3);
    EXPECT_NEAR(HeadingToTarget(), 90, 1) << "turned by the manual yaw";
    EXPECT_NEAR(PlanarDistance(CameraPosition(), target->position()), 7, 1e-2f);
    EXPECT_NEAR(CameraPosition().y, 4, 1e-2f);
    Run(4);  // the wait of 5 s is over: the yaw offset goes, zoom and height stay
    EXPECT_NEAR(HeadingToTarget(), 0, 1);
    EXPECT_NEAR(PlanarDistance(CameraPosition(), target->position()), 7, 1e-2f);

    camera->ResetManualCameraMovement(true);
    EXPECT_EQ(camera->activeManualAngleChange, 0);
    Run(2);
    EXPECT_NEAR(PlanarDistance(CameraPosition(), target->position()), 6, 1e-2f) << "eases back at 1 a second";
}

}  // namespace
}  // namespace camera_test
