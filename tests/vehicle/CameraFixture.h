// The main scene booted to the garage, with the camera's state at hand and a hand-moved follow target:
// the camera tests drive the target the way a riding bike's drawn pose would move.
#pragma once

#include <cmath>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Label.h"
#include "scene/MainSceneFixture.h"
#include "ui/IngameMessageManager.h"
#include "vehicle/CameraManager.h"

namespace camera_test {

using engine::Quaternion;
using engine::Vector3;
using CameraMode = CameraManager::CameraMode;

class CameraFixture : public testing_support::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        BootToGarage();
        camera = CameraManager::Instance;
        ASSERT_NE(camera, nullptr);
    }

    // The follow camera on a fresh target at `position`, facing `yaw`, at `angle`, as the level enter
    // sets it up (target, mode, then the angle as not user-set).
    engine::Transform& StartFollowing(Vector3 position, float yaw,
                                      int angle = CameraManager::ThirdPersonAngle) {
        engine::GameObject* object = engine::GameObject::Create("Follow Target");
        target = &object->transform();
        target->SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
        camera->SetFollowTarget(target);
        camera->SetCameraMode(CameraMode::Ingame, false);
        camera->CameraAngle = angle;
        camera->SetCameraAngle(angle, false);
        return *target;
    }

    // Moves the target by its velocity for `seconds`, turning at `turnRate` degrees per second, and calls
    // `check` after every frame.
    template <typename Check>
    void Ride(float seconds, float frameTime, float speed, float turnRate, Check check) {
        for (float elapsed = 0; elapsed < seconds - 1e-4f; elapsed += frameTime) {
            const float yaw = target->eulerAngles().y + turnRate * frameTime;
            const Quaternion heading = Quaternion::Euler(0, yaw, 0);
            target->SetPositionAndRotation(
                target->position() + heading * Vector3::forward * (speed * frameTime), heading);
            Frame(frameTime);
            check();
        }
    }
    void Ride(float seconds, float frameTime, float speed, float turnRate) {
        Ride(seconds, frameTime, speed, turnRate, [] {});
    }

    Vector3 CameraPosition() const { return camera->transform().position(); }
    engine::Camera& Lens() const { return *camera->MainCamera; }
    static float PlanarDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // The compass heading from the camera to the target, degrees.
    float HeadingToTarget() const {
        const Vector3 offset = target->position() - CameraPosition();
        return std::atan2(offset.x, offset.z) * engine::Mathf::Rad2Deg;
    }
    static std::string MessageShown() {
        IngameMessageManager* messages = IngameMessageManager::Instance;
        return messages->IsMessageVisible ? messages->MessageLabel->text() : std::string();
    }
    static void ClearMessage() { IngameMessageManager::Instance->IsMessageVisible = false; }

    CameraManager* camera = nullptr;
    engine::Transform* target = nullptr;
};

}  // namespace camera_test
