#include "vehicle/PlayerDragHandler.h"

#include "core/InputManager.h"
#include "core/ManagerInstance.h"
#include "ui/ScreenManager.h"
#include "vehicle/CameraManager.h"

namespace {

// Stick deflection per unit of turn and of height.
constexpr float StickTurnDivisor = -25;
constexpr float StickRaiseDivisor = 60;

}  // namespace

void PlayerDragHandler::Awake() {
    core::ClaimInstance(Instance, this);
}

void PlayerDragHandler::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

// A stick at rest is no manual control: only a deflected axis turns or raises the camera, so the wait
// before automatic control and the one-time hint follow what the player does.
void PlayerDragHandler::Update() {
    InputManager* input = InputManager::Instance;
    CameraManager* camera = CameraManager::Instance;
    if (!input || !camera || !input->IsControllerActive) return;
    if (!ScreenManager::instance || !ScreenManager::instance->IsIngame()) return;
    const float horizontal = input->GetControllerInputValue(RightStickHorizontal);
    const float vertical = input->GetControllerInputValue(RightStickVertical);
    if (horizontal != 0) camera->MoveAngleDelta(horizontal / StickTurnDivisor);
    if (vertical != 0) camera->MoveHeightDelta(vertical / StickRaiseDivisor);
}
