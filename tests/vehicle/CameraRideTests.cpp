// The follow camera behind the real riding bike on a flat street: through a lap of turns it keeps the
// third-person distance, stays behind, and moves as smoothly as the drawn bike does, at 60 and at 20
// frames a second (the physics steps at 50 a second, so following the stepped pose would judder).
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>

#include <filesystem>

#include "BikeRig.h"
#include "platform/storage/PreferenceStore.h"
#include "vehicle/CameraManager.h"

namespace bike_test {
namespace {

using engine::Vector3;

class CameraRide : public BikeRig, public testing::WithParamInterface<float> {
protected:
    CameraRide() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Unique to the process: several checkouts may run the suite on one machine at once.
        std::string name = test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        storePath_ = std::filesystem::path(::testing::TempDir()) /
                     ("drivora-camera-ride-" + std::to_string(::getpid()) + "-" + name + ".sqlite");
        std::filesystem::remove(storePath_);
        engine::PreferenceStore::Install(engine::PreferenceStore::Open(storePath_.string()));
    }
    ~CameraRide() override {
        engine::PreferenceStore::Install(nullptr);
        std::error_code ignored;
        std::filesystem::remove(storePath_, ignored);
    }

    // The rig's camera, following the bike as the level enter sets it up.
    CameraManager& FollowCamera(const BikeControl& bike) {
        camera->SetFollowTarget(bike.bikeData.Camera3rdPersonTransform.get());
        camera->SetCameraMode(CameraManager::CameraMode::Ingame, false);
        camera->SetCameraAngle(CameraManager::ThirdPersonAngle, false);
        return *camera;
    }

private:
    std::filesystem::path storePath_;
};

float PlanarAngle(Vector3 a, Vector3 b) {
    a.y = b.y = 0;
    return Vector3::Angle(a, b);
}

TEST_P(CameraRide, StaysBehindTheRidingBikeThroughALapOfTurns) {
    const float frameTime = GetParam();
    Street();
    SpawnBike();
    CameraManager& camera = FollowCamera(*bike);
    const engine::Transform& target = *bike->bikeData.Camera3rdPersonTransform;
    Drive(1);
    Simulate(2, frameTime);

    Vector3 lastCamera = camera.transform().position();
    Vector3 lastStep = camera.transform().position();
    bool firstFrame = true;
    float turned = 0, lastYaw = bike->transform().eulerAngles().y;
    float worstBehind = 0, worstJudder = 0, minDistance = 1e9f, maxDistance = 0;
    for (const float turn : {1.0f, -1.0f, 1.0f, -1.0f}) {
        Drive(0.6f, turn);
        for (float t = 0; t < 6; t += frameTime) {
            Frame(frameTime);
            const Vector3 position = camera.transform().position();
            const float distance = Vector3::Distance(position, target.position());
            minDistance = std::fmin(minDistance, distance);
            maxDistance = std::fmax(maxDistance, distance);
            const Vector3 velocity = Body().velocity();
            if (velocity.magnitude() > 3)
                worstBehind = std::fmax(worstBehind, PlanarAngle(target.position() - position, velocity));
            const Vector3 step = position - lastCamera;
            // A steady ride moves the camera by about the same each frame; a stepped pose alternates.
            if (!firstFrame)
                worstJudder = std::fmax(worstJudder,
                                        (step - lastStep).magnitude() / (velocity.magnitude() * frameTime));
            firstFrame = false;
            lastStep = step;
            lastCamera = position;
            const float yaw = bike->transform().eulerAngles().y;
            turned += std::fabs(engine::Mathf::DeltaAngle(lastYaw, yaw));
            lastYaw = yaw;
        }
    }
    EXPECT_GT(turned, 360) << "a lap of turns";
    EXPECT_GE(minDistance, 6) << "the third-person distance, never pulled in";
    EXPECT_LE(maxDistance, std::hypot(6.0f, 3 + 3 * 0.6f) + 0.05f) << "6 behind, 3 up plus the pitch follow";
    EXPECT_LT(worstBehind, 35) << "behind the bike";
    EXPECT_LT(worstJudder, 0.15f) << "no judder from the physics step";
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraRide, testing::Values(1.0f / 60, 1.0f / 20));

}  // namespace
}  // namespace bike_test
