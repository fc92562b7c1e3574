// An on-screen driving button (accelerate, brake, turn, lean): while held it puts its sign on its
// virtual axis, and takes it back when released. Sits on the button's touchable widget.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"

class VehicleAccelButtonHandler : public engine::Component, public engine::PointerHandler {
public:
    enum class Type : int32_t {
        Accelerator = 0,
        Break = 1,
        LeftTurn = 2,
        RightTurn = 3,
        LeanForward = 4,
        LeanBackward = 5,
    };

    VehicleAccelButtonHandler() { receivesFrameCallbacks_ = false; }

    // ---- scene data
    Type ButtonType = Type::Accelerator;

    void OnPress(bool IsDown) override;

protected:
    // A button hidden while held (say, the turn buttons when tilt takes over) lets go of its axis.
    void OnDisable() override;

private:
    bool isHeld_ = false;
};
