/*
 * Holds a script's input until the next Poll, which replays it through InputEvents in the order it
 * was queued and then empties the queue. Calls that make input store Events, whose fields are
 * shared between kinds: vector carries positions, scrolls, axis values and accelerations, and name
 * carries controller names and typed text. Controller and accelerometer state changes at once,
 * ahead of the queued event, so Rumble and hasAccelerometer() can answer before the input system
 * has heard of the change.
 */
#include "platform/input/ScriptedInputSource.h"

#include <algorithm>

namespace engine {

void ScriptedInputSource::PressKey(int keyCode) {
    queued_.push_back({.kind = Event::Kind::Key, .code = keyCode, .down = true});
}
// `down` is left at its default of false, which makes this a release.
void ScriptedInputSource::ReleaseKey(int keyCode) {
    queued_.push_back({.kind = Event::Kind::Key, .code = keyCode});
}
void ScriptedInputSource::TapKey(int keyCode) {
    PressKey(keyCode);
    ReleaseKey(keyCode);
}

void ScriptedInputSource::MoveMouse(Vector2 position) {
    queued_.push_back({.kind = Event::Kind::MouseMove, .vector = ToVector3(position)});
}
void ScriptedInputSource::PressMouseButton(int button) {
    queued_.push_back({.kind = Event::Kind::MouseButton, .code = button, .down = true});
}
void ScriptedInputSource::ReleaseMouseButton(int button) {
    queued_.push_back({.kind = Event::Kind::MouseButton, .code = button});
}
void ScriptedInputSource::Scroll(Vector2 delta) {
    queued_.push_back({.kind = Event::Kind::Scroll, .vector = ToVector3(delta)});
}
void ScriptedInputSource::TouchDown(uint64_t pointer, Vector2 position) {
    queued_.push_back({.kind = Event::Kind::PointerDown, .pointer = pointer, .vector = ToVector3(position)});
}
void ScriptedInputSource::TouchMove(uint64_t pointer, Vector2 position) {
    queued_.push_back({.kind = Event::Kind::PointerMove, .pointer = pointer, .vector = ToVector3(position)});
}
void ScriptedInputSource::TouchUp(uint64_t pointer) {
    queued_.push_back({.kind = Event::Kind::PointerUp, .pointer = pointer});
}
// Kept as its own kind because Poll turns both endings into PointerUp and sets the canceled flag
// from the kind.
void ScriptedInputSource::TouchCancel(uint64_t pointer) {
    queued_.push_back({.kind = Event::Kind::PointerCancel, .pointer = pointer});
}

// Ids start at 1 and are not reused after an unplug. The id can be used in further calls right
// away, as their events queue up behind the ControllerAdded.
int ScriptedInputSource::PlugController(std::string name) {
    const int device = nextDevice_++;
    plugged_.push_back(device);
    queued_.push_back({.kind = Event::Kind::ControllerAdded, .code = device, .name = std::move(name)});
    return device;
}
// Rumble refuses the device from here on, while the removal itself waits for the next Poll.
void ScriptedInputSource::UnplugController(int device) {
    std::erase(plugged_, device);
    queued_.push_back({.kind = Event::Kind::ControllerRemoved, .code = device});
}
void ScriptedInputSource::SetControllerButton(int device, int button, bool down) {
    queued_.push_back({.kind = Event::Kind::ControllerButton, .code = device, .index = button, .down = down});
}
// The value travels in vector.x, where Poll reads it back.
void ScriptedInputSource::SetControllerAxis(int device, int axis, float value) {
    queued_.push_back(
        {.kind = Event::Kind::ControllerAxis, .code = device, .index = axis, .vector = {value, 0, 0}});
}

void ScriptedInputSource::SetAcceleration(Vector3 acceleration) {
    hasAccelerometer_ = true;
    queued_.push_back({.kind = Event::Kind::Acceleration, .vector = acceleration});
}

void ScriptedInputSource::TypeText(std::string text) {
    queued_.push_back({.kind = Event::Kind::Text, .name = std::move(text)});
}

// Stores the request as given, without clamping, and only for a plugged device; otherwise it
// returns false and records nothing.
bool ScriptedInputSource::Rumble(int device, float lowFrequency, float highFrequency, float seconds) {
    if (std::find(plugged_.begin(), plugged_.end(), device) == plugged_.end()) return false;
    rumbles_.push_back({device, lowFrequency, highFrequency, seconds});
    return true;
}

// The handlers must not queue input here while the loop runs, since growing queued_ would
// invalidate the reference and the iteration.
void ScriptedInputSource::Poll(InputEvents& events) {
    for (const Event& event : queued_) {
        // Has meaning only for the mouse move, scroll and pointer kinds; the others ignore it.
        const Vector2 at{event.vector.x, event.vector.y};
        switch (event.kind) {
            case Event::Kind::Key:
                events.KeyChanged(event.code, event.down);
                break;
            case Event::Kind::MouseMove:
                events.MouseMoved(at);
                break;
            case Event::Kind::MouseButton:
                events.MouseButtonChanged(event.code, event.down);
                break;
            case Event::Kind::Scroll:
                events.MouseScrolled(at);
                break;
            case Event::Kind::PointerDown:
                events.PointerDown(event.pointer, at);
                break;
            case Event::Kind::PointerMove:
                events.PointerMoved(event.pointer, at);
                break;
            case Event::Kind::PointerUp:
            case Event::Kind::PointerCancel:
                events.PointerUp(event.pointer, event.kind == Event::Kind::PointerCancel);
                break;
            case Event::Kind::ControllerAdded:
                events.ControllerAdded(event.code, event.name);
                break;
            case Event::Kind::ControllerRemoved:
                events.ControllerRemoved(event.code);
                break;
            case Event::Kind::ControllerButton:
                events.ControllerButtonChanged(event.code, event.index, event.down);
                break;
            case Event::Kind::ControllerAxis:
                events.ControllerAxisChanged(event.code, event.index, event.vector.x);
                break;
            case Event::Kind::Acceleration:
                events.AccelerationChanged(event.vector);
                break;
            case Event::Kind::Text:
                events.TextTyped(event.name);
                break;
        }
    }
    // Each event is delivered once; a Poll without new calls before it reports nothing.
    queued_.clear();
}

}  // namespace engine
