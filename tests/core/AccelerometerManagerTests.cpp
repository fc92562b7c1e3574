// Tilt: smoothing, the face-down correction, calibration (and a reading of no length), and when tilt
// steers the bike.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AccelerometerManager.h"
#include "core/GameManager.h"
#include "core/InputTestRig.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"

using engine::Vector3;

namespace {

class AccelerometerTest : public input_test::InputRig {
protected:
    AccelerometerTest() { tilt = engine::GameObject::Create("tilt")->AddComponent<AccelerometerManager>(); }

    // Sets the sensor's reading and runs one frame with it. Tests that set the smoothed angle by
    // hand do so after this call.
    void Tilt(Vector3 reading) {
        source->SetAcceleration(reading);
        Frame();
    }

    AccelerometerManager* tilt = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(AccelerometerTest, SmoothsTowardsTheReadingAndCorrectsAFaceDownScreen) {
    Tilt({0.6f, 0, -0.8f});
    tilt->LerpSpeed = 30;  // half the way in a frame of 1/60 s
    // Half way from here to (0.6, 0, -0.8) is (0.3, 0, -0.9); the result is not scaled back to
    // length 1. With true, GetAngle skips the smoothing and gives the reading itself.
    tilt->RawSmoothedAngle = {0, 0, -1};
    ExpectNear(tilt->GetAngle(false), {0.3f, 0, -0.9f});
    ExpectNear(tilt->GetAngle(true), {0.6f, 0, -0.8f});

    // A positive z means the screen faces down. With y = 0.25 the corrected value is 2 * 0.25 + 1
    // = 1.5.
    Tilt({0, 0.25f, 0.5f});
    tilt->GetAngle(true);
    EXPECT_FLOAT_EQ(tilt->RawSmoothedAngle.y, 1.5f) << "2y + 1 while the screen faces down";
    Tilt({0, -0.25f, 0.5f});
    tilt->GetAngle(true);
    // The two signs of y are corrected differently: 2y + 1 would give 0.5 for this reading.
    EXPECT_FLOAT_EQ(tilt->RawSmoothedAngle.y, -1.0f);
}

TEST_F(AccelerometerTest, CalibrationMakesTheCurrentAttitudeNeutral) {
    // z is chosen to make the reading one unit long, as gravity alone would: 0.25 + 0.09 + 0.66 =
    // 1.
    const Vector3 held{0.5f, 0.3f, -std::sqrt(1 - 0.25f - 0.09f)};
    Tilt(held);
    tilt->SetCalibrationAngle();
    ExpectNear(tilt->GetAngle(true), {0, 0, -1});

    // Tipping further to the right from there steers right.
    Tilt({0.7f, 0.3f, -std::sqrt(1 - 0.49f - 0.09f)});
    EXPECT_GT(tilt->GetAngle(true).x, 0.1f);
}

TEST_F(AccelerometerTest, ZeroReadingKeepsThePreviousCalibration) {
    Tilt({0.5f, 0, -std::sqrt(0.75f)});
    tilt->SetCalibrationAngle();
    const engine::Matrix4x4 calibrated = tilt->CalibrationMatrix;

    // A vector of no length has no direction to calibrate to, and normalising it would divide by
    // zero and fill the matrix with NaN.
    Tilt({0, 0, 0});
    tilt->SetCalibrationAngle();
    EXPECT_EQ(tilt->CalibrationMatrix, calibrated);
    const Vector3 angle = tilt->GetAngle(true);
    EXPECT_FALSE(std::isnan(angle.x) || std::isnan(angle.y) || std::isnan(angle.z));
}

// Tilt steers only with the Tilt method, in game, with no controller active; when it stops it lets go.
TEST_F(AccelerometerTest, SteersOnlyInGameWithTiltAndLetsGoWhenItStops) {
    // The game flow's state, without running the game flow.
    engine::GameObject* gameObject = engine::GameObject::Create("game");
    // Deactivated before the component is added, so that the manager's own start-up does not run.
    // This is why Instance is set by hand below.
    gameObject->SetActive(false);
    GameManager* game = gameObject->AddComponent<GameManager>();
    GameManager::Instance = game;
    auto* screens = engine::GameObject::Create("screens")->AddComponent<ScreenManager>();
    for (auto type : {ScreenManager::ScreenType::Ingame, ScreenManager::ScreenType::Pause}) {
        ScreenData screen;
        screen.type = type;
        screens->screens.push_back(screen);
    }
    screens->SetScreen(ScreenManager::ScreenType::Ingame, true, true);

    const Vector3 right{0.5f, 0, -std::sqrt(0.75f)};
    Tilt(right);
    Frame();
    EXPECT_FLOAT_EQ(input->GetExtraAxisVal("Horizontal_TouchInput"), 0) << "the Joystick method";

    game->SelectedControlMethod = GameManager::ControlMethods::Tilt;
    // Half a second lets the smoothing settle on the reading, whose x of 0.5 becomes the axis
    // value.
    Frames(30);
    EXPECT_NEAR(input->GetExtraAxisVal("Horizontal_TouchInput"), 0.5f, 1e-3f);

    screens->SetScreen(ScreenManager::ScreenType::Pause, true, true);
    // A single frame must be enough to clear the axis, as nothing else would release the last tilt
    // value.
    Frame();
    EXPECT_FLOAT_EQ(input->GetExtraAxisVal("Horizontal_TouchInput"), 0) << "paused: no stale steering";

    screens->SetScreen(ScreenManager::ScreenType::Ingame, true, true);
    Frame();
    EXPECT_GT(input->GetExtraAxisVal("Horizontal_TouchInput"), 0.4f);
    const int pad = source->PlugController("Xbox Wireless Controller");
    source->SetControllerAxis(pad, engine::ControllerSlots::kLeftStickX, 0.5f);
    Frames(2);
    // Without an active controller the zero checked next would not show that the controller caused
    // it.
    ASSERT_TRUE(input->IsControllerActive);
    EXPECT_FLOAT_EQ(input->GetExtraAxisVal("Horizontal_TouchInput"), 0) << "a controller took over";

    // The static pointer outlives this test and must not lead later tests to its objects.
    GameManager::Instance = nullptr;
}

}  // namespace
