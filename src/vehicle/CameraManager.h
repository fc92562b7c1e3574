// The main camera: the menu view, the showroom orbits and the in-game follow camera with its angles.
// A placeholder until the camera lands: it keeps the mode, the angle and the follow target it is
// given; moving the camera comes with the camera itself.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Vector.h"

class CameraManager : public engine::Component {
public:
    enum class CameraMode { Menu = 0, Garage = 1, RiderSelect = 2, Ingame = 3 };

    static inline CameraManager* Instance = nullptr;

    CameraMode CurrentCameraMode = CameraMode::Menu;
    int CameraAngle = 0;
    bool HasCameraAngleBeenChangedThisSession = false;
    // What the in-game and showroom views aim at.
    engine::Handle<engine::Transform> ActiveFollowTarget;

    // ---- mode, angle, target
    void SetCameraMode(CameraMode RequestedMode, bool forceJumpPos);
    void SetCameraAngle(int AngleID, bool IsUserSet);
    void NextCameraAngle();
    void SetFollowTarget(engine::Transform* target);
    // Forgets the player's own orbit of the showroom view (garage, workshop and rider-select entries).
    void ResetUserManualCameraMovement();

    // ---- world wrap and interface refresh
    void SeamlessTeleport(engine::Vector3 movement);
    // Re-lays-out the interface after the banner layout changed; awaited by the forced UI reload.
    engine::Sequence ForceUpdateUI();

protected:
    void Awake() override;
    void OnDestroy() override;
};
