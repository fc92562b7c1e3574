// The events an input source reports while it is polled, in the order they happened. The input
// system implements it. Pointer ids and controller device ids are the source's own; the input system
// turns them into touch ids and controller slots.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/Vector.h"

namespace engine {

// Positions are in screen pixels with the origin at the bottom left.
class InputEvents {
public:
    virtual ~InputEvents() = default;
    virtual void KeyChanged(int keyCode, bool down) = 0;
    virtual void MouseMoved(Vector2 position) = 0;
    virtual void MouseButtonChanged(int button, bool down) = 0;
    virtual void MouseScrolled(Vector2 delta) = 0;
    virtual void PointerDown(uint64_t pointer, Vector2 position) = 0;
    virtual void PointerMoved(uint64_t pointer, Vector2 position) = 0;
    virtual void PointerUp(uint64_t pointer, bool canceled) = 0;
    // `name` is the name the platform reports, possibly empty.
    virtual void ControllerAdded(int device, std::string_view name) = 0;
    virtual void ControllerRemoved(int device) = 0;
    virtual void ControllerButtonChanged(int device, int button, bool down) = 0;
    // Sticks -1..1 (x right, y down), triggers 0..1; the axis numbers of ControllerSlots.
    virtual void ControllerAxisChanged(int device, int axis, float value) = 0;
    // In g, in the device frame: lying flat face up reads (0, 0, -1).
    virtual void AccelerationChanged(Vector3 acceleration) = 0;
    // Typing for a text field: UTF-8 text, with the editing keys as control characters ("\b" erases
    // one character, "\n" submits, "\x1b" cancels). Key repeats of the editing keys count.
    virtual void TextTyped(std::string_view text) = 0;
};

}  // namespace engine
