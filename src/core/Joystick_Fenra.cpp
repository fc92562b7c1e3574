/*
 * Turns drag steps into a knob position and two virtual axes of InputManager. OnDrag scales each
 * step and adds it to CurPos, SetPosition limits that sum to the circle and derives
 * PercentMovement, and ApplyOffset moves the knob and writes the axes. ResetPosition takes the
 * same path with zero, so the axes return to 0 together with the knob.
 */
#include "core/Joystick_Fenra.h"

#include <cmath>

#include "core/InputManager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetRoot.h"

using engine::Vector2;

void Joystick_Fenra::Awake() {
    if (Instance && Instance != this) {
        engine::Log::Warning("Joystick_Fenra: a second joystick on '{}' was created; destroying it",
                             gameObject().name);
        engine::Destroy(this);
        // Leaving here keeps Instance pointing at the first joystick.
        return;
    }
    Instance = this;
    if (JoystickObject) JoystickSprite = JoystickObject->GetComponent<engine::Sprite>();
    if (!JoystickSprite) engine::Log::Warning("Joystick_Fenra: the knob has no sprite to show or hide");
    if (!HasTravel()) {
        engine::Log::Error(
            "Joystick_Fenra: MoveDistance must be above 0 (it is {}); the joystick stays centred",
            MoveDistance);
    }
}

void Joystick_Fenra::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void Joystick_Fenra::ToggleJoystickControl(bool active) {
    isEnabled = active;
    if (JoystickSprite) JoystickSprite->SetEnabled(active);
}

float Joystick_Fenra::UnitsPerPixel() const {
    const engine::WidgetRoot* root = gameObject().GetComponentInParent<engine::WidgetRoot>();
    return root ? root->pixelSizeAdjustment() : 1.0f;
}

void Joystick_Fenra::OnDrag(Vector2 Movement) {
    if (!isEnabled) return;
    // The sum is kept unlimited: with MoveDistance 50, a drag of 80 and then 20 back leaves 60, so
    // the knob stays at the rim.
    CurPos = CurPos + Movement * UnitsPerPixel();
    SetPosition(CurPos, false);
}

void Joystick_Fenra::OnDragEnd() {
    if (isEnabled) ResetPosition();
}

void Joystick_Fenra::ResetPosition() {
    SetPosition(Vector2::zero, false);
    CurPos = Vector2::zero;
}

void Joystick_Fenra::SetPosition(Vector2 Position, bool isPercentage) {
    if (!HasTravel()) {
        // No travel to share the offset by: the joystick reads centred.
        PercentMovement = Vector2::zero;
        ApplyOffset(Vector2::zero);
        return;
    }
    Vector2 offset = isPercentage ? Position * MoveDistance : Position;
    if (isStalled && offset.y < 0) offset.y = 0;
    // Within the circle: each component limited by its share of the direction.
    const Vector2 direction = offset.normalized();
    // An offset of (60, 80) with MoveDistance 50 has direction (0.6, 0.8), so the limits are 30
    // and 40 and the knob lands on the rim at (30, 40).
    const float limitX = std::fabs(direction.x) * MoveDistance;
    const float limitY = std::fabs(direction.y) * MoveDistance;
    offset.x = engine::Mathf::Clamp(offset.x, -limitX, limitX);
    offset.y = engine::Mathf::Clamp(offset.y, -limitY, limitY);
    PercentMovement = offset / MoveDistance;
    // ApplyOffset writes PercentMovement, not its argument, to the axes, so the share has to be
    // set first.
    ApplyOffset(offset);
}

void Joystick_Fenra::ApplyOffset(Vector2 offset) {
    if (JoystickObject) {
        const engine::Vector3 local = JoystickObject->transform().localPosition();
        JoystickObject->transform().SetLocalPosition({offset.x, offset.y, local.z});
    }
    if (InputManager* input = InputManager::Instance) {
        input->SetAxis("Horizontal", PercentMovement.x);
        input->SetAxis("Vertical", PercentMovement.y);
    }
}
