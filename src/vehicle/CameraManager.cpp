#include "vehicle/CameraManager.h"

#include "core/ManagerInstance.h"

void CameraManager::Awake() {
    core::ClaimInstance(Instance, this);
}

void CameraManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void CameraManager::SetCameraMode(CameraMode RequestedMode, bool /*forceJumpPos*/) {
    CurrentCameraMode = RequestedMode;
}

void CameraManager::SetCameraAngle(int /*AngleID*/, bool /*IsUserSet*/) {}

void CameraManager::NextCameraAngle() {}

void CameraManager::SetFollowTarget(engine::Transform* target) {
    ActiveFollowTarget = target;
}

void CameraManager::ResetUserManualCameraMovement() {}

void CameraManager::SeamlessTeleport(engine::Vector3 /*movement*/) {}

engine::Sequence CameraManager::ForceUpdateUI() {
    co_return;
}
