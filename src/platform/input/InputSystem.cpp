/*
 * Turns the events a source reports into the input state of one frame. SampleInput clears last
 * frame's edges, lets the source call back into the event handlers below, then closes the touch
 * frame and works out the axes from the keys and controllers just updated. Mouse and controller
 * buttons pass through KeyChanged like keyboard keys, so one holder count per key code serves the
 * different devices. The left mouse button also drives a touch under kMousePointer.
 */
#include "platform/input/InputSystem.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

namespace engine {

InputSystem::InputSystem(std::unique_ptr<InputSource> source, InputAxes axes)
    : source_(std::move(source)), axes_(std::move(axes)) {
    if (current_) Log::Error("A second input system was created; the newest one is current.");
    current_ = this;
    if (Runtime::Exists()) Runtime::Current().AddSubsystem(this);
}

InputSystem::~InputSystem() {
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
    // An older system that was already replaced must not clear the pointer to the newer one.
    if (current_ == this) current_ = nullptr;
}

// The order matters: BeginFrame after Poll would wipe the edges just reported, and the axes must
// follow Poll to see this frame's keys. Tilt comes last because it reads the updated axes.
void InputSystem::SampleInput() {
    keys_.BeginFrame();
    touches_.BeginFrame();
    scrollDelta_ = Vector2::zero;
    source_->Poll(*this);
    touches_.EndFrame(Time::unscaledTimeAsDouble());
    axes_.Update(Time::unscaledDeltaTime(), keys_, controllers_);
    if (!source_->hasAccelerometer()) acceleration_ = SimulatedTilt();
}

// At rest both angles are 0, giving (0, 0, -1), flat face up. With both axes at 1 the sines are 1
// and z is about 0, so (1, 1, 0) is scaled to about (0.71, 0.71, 0), keeping the length at 1 g.
Vector3 InputSystem::SimulatedTilt() const {
    const float roll = axes_.Get(kTiltRollAxis) * kSimulatedTiltDegrees * Mathf::Deg2Rad;
    const float pitch = axes_.Get(kTiltPitchAxis) * kSimulatedTiltDegrees * Mathf::Deg2Rad;
    const Vector3 gravity{std::sin(roll), std::sin(pitch), -std::cos(roll) * std::cos(pitch)};
    return gravity / gravity.magnitude();
}

bool InputSystem::Rumble(int slot, float lowFrequency, float highFrequency, float seconds) {
    bool any = false;
    for (int s = 0; s < ControllerSlots::kMaxSlots; ++s) {
        if ((slot < 0 || s == slot) && controllers_.connected(s)) {
            // The |= still calls Rumble on the remaining controllers after one has answered true.
            any |= source_->Rumble(controllers_.deviceIn(s), lowFrequency, highFrequency, seconds);
        }
    }
    return any;
}

void InputSystem::ResetInputAxes() {
    keys_.ReleaseAll();
    touches_.CancelAll(Time::unscaledTimeAsDouble());
    for (int slot = 0; slot < ControllerSlots::kMaxSlots; ++slot) {
        for (int button = 0; button < KeyCode::kButtonsPerJoystick; ++button) {
            // Written straight to the slots, since ReleaseAll has already let go of the key codes
            // these buttons held.
            controllers_.SetButton(slot, button, false);
        }
        for (int axis = 0; axis < ControllerSlots::kAxes; ++axis) controllers_.SetAxis(slot, axis, 0);
    }
    axes_.Reset();
}

// ---- events --------------------------------------------------------------------------------------

void InputSystem::KeyChanged(int keyCode, bool down) {
    if (down) {
        keys_.Press(keyCode);
    } else {
        keys_.Release(keyCode);
    }
}

void InputSystem::TextTyped(std::string_view text) {
    if (typingListener_) typingListener_(text);
}

void InputSystem::MouseMoved(Vector2 position) {
    mousePosition_ = position;
    touches_.Move(kMousePointer, position);
}

void InputSystem::MouseButtonChanged(int button, bool down) {
    // Without the upper bound, button 7 would become code 330, which is "joystick button 0".
    if (button < 0 || button >= KeyCode::kMouseButtons) return;
    KeyChanged(KeyCode::Mouse0 + button, down);
    if (button != 0) return;
    if (down) {
        // The button event carries no position, so the touch starts at the last one reported.
        touches_.Down(kMousePointer, mousePosition_, Time::unscaledTimeAsDouble());
    } else {
        touches_.Up(kMousePointer, false, Time::unscaledTimeAsDouble());
    }
}

void InputSystem::MouseScrolled(Vector2 delta) {
    scrollDelta_ = scrollDelta_ + delta;
}

void InputSystem::PointerDown(uint64_t pointer, Vector2 position) {
    mousePosition_ = position;
    touches_.Down(pointer, position, Time::unscaledTimeAsDouble());
}

void InputSystem::PointerMoved(uint64_t pointer, Vector2 position) {
    mousePosition_ = position;
    touches_.Move(pointer, position);
}

void InputSystem::PointerUp(uint64_t pointer, bool canceled) {
    touches_.Up(pointer, canceled, Time::unscaledTimeAsDouble());
}

void InputSystem::ControllerAdded(int device, std::string_view name) {
    if (controllers_.Add(device, name) < 0 && controllers_.SlotOf(device) < 0) {
        Log::Warning("Input: no controller slot is free for '{}'; it is ignored.", name);
    }
}

void InputSystem::ControllerRemoved(int device) {
    const int slot = controllers_.SlotOf(device);
    if (slot < 0) return;
    // Must come before Remove: it drops this controller's hold on its key codes, which would
    // otherwise stay held with no device left to release them.
    for (int button = 0; button < KeyCode::kButtonsPerJoystick; ++button)
        SetControllerButton(slot, button, false);
    controllers_.Remove(device);
}

void InputSystem::SetControllerButton(int slot, int button, bool down) {
    // Key codes count their holders, so a change the slot does not accept must not be passed on.
    if (!controllers_.SetButton(slot, button, down)) return;
    // Slot 2, button 0 drives 330 (any controller) and 390 (330 + 20 * 3).
    KeyChanged(KeyCode::JoystickButton(0, button), down);
    KeyChanged(KeyCode::JoystickButton(slot + 1, button), down);
}

void InputSystem::ControllerButtonChanged(int device, int button, bool down) {
    SetControllerButton(controllers_.SlotOf(device), button, down);
}

void InputSystem::ControllerAxisChanged(int device, int axis, float value) {
    controllers_.SetAxis(controllers_.SlotOf(device), axis, value);
}

void InputSystem::AccelerationChanged(Vector3 acceleration) {
    // Without an accelerometer in the source, SampleInput overwrites this with the simulated tilt
    // after polling.
    acceleration_ = acceleration;
}

}  // namespace engine
