/*
 * Turns presses of an on-screen button into values on a named input axis: AxisOf picks the axis
 * and sign, and OnPress writes that sign or zero.
 */
#include "core/VehicleAccelButtonHandler.h"

#include "core/InputManager.h"

namespace {

struct AxisAndSign {
    const char* axis;
    float sign;
};

AxisAndSign AxisOf(VehicleAccelButtonHandler::Type type) {
    using Type = VehicleAccelButtonHandler::Type;
    switch (type) {
        case Type::Accelerator:
            return {"Vertical_TouchInput", 1};
        case Type::Break:
            return {"Vertical_TouchInput", -1};
        case Type::LeftTurn:
            return {"Horizontal_TouchInput", -1};
        case Type::RightTurn:
            return {"Horizontal_TouchInput", 1};
        case Type::LeanForward:
            return {"Lean_TouchInput", -1};
        case Type::LeanBackward:
            return {"Lean_TouchInput", 1};
    }
    // Reached when the type holds a number outside the enum; a press then writes 0.
    return {"Vertical_TouchInput", 0};
}

}  // namespace

void VehicleAccelButtonHandler::OnPress(bool IsDown) {
    // Recorded before the manager is looked up, so the held state is right even without one.
    isHeld_ = IsDown;
    InputManager* input = InputManager::Instance;
    if (!input) return;
    const AxisAndSign target = AxisOf(ButtonType);
    input->SetAxis(target.axis, IsDown ? target.sign : 0.0f);
}

void VehicleAccelButtonHandler::OnDisable() {
    if (isHeld_) OnPress(false);
}
