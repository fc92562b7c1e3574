// An input source driven by a script, for tests and demos: each call queues an event, and the queued
// events are delivered, in order, at the next input sample. Controllers get device ids as they are
// plugged; rumble requests are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputSource.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
public:
    struct RumbleRequest {
        int device;
        float lowFrequency;
        float highFrequency;
        float seconds;
    };

    // ---- keys
    void PressKey(int keyCode);
    void ReleaseKey(int keyCode);
    // Down and up before the next sample.
    void TapKey(int keyCode);

    // ---- mouse and touches (pixels from the bottom left)
    void MoveMouse(Vector2 position);
    void PressMouseButton(int button);
    void ReleaseMouseButton(int button);
    void Scroll(Vector2 delta);
    void TouchDown(uint64_t pointer, Vector2 position);
    void TouchMove(uint64_t pointer, Vector2 position);
    void TouchUp(uint64_t pointer);
    void TouchCancel(uint64_t pointer);

    // ---- controllers
    // The new device's id.
    int PlugController(std::string name);
    void UnplugController(int device);
    void SetControllerButton(int device, int button, bool down);
    void SetControllerAxis(int device, int axis, float value);
    const std::vector<RumbleRequest>& rumbleRequests() const { return rumbles_; }

    // ---- typing (see InputEvents::TextTyped)
    void TypeText(std::string text);

    // ---- motion. The first vector makes the source report a real accelerometer.
    void SetAcceleration(Vector3 acceleration);

    // InputSource
    void Poll(InputEvents& events) override;
    bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override;
    bool hasAccelerometer() const override { return hasAccelerometer_; }

private:
    struct Event {
        enum class Kind {
            Key,
            MouseMove,
            MouseButton,
            Scroll,
            PointerDown,
            PointerMove,
            PointerUp,
            PointerCancel,
            ControllerAdded,
            ControllerRemoved,
            ControllerButton,
            ControllerAxis,
            Acceleration,
            Text
        };
        Kind kind;
        int code = 0;   // key code, mouse button, device
        int index = 0;  // controller button or axis
        bool down = false;
        uint64_t pointer = 0;
        Vector3 vector;
        std::string name;
    };

    std::vector<Event> queued_;
    std::vector<int> plugged_;
    std::vector<RumbleRequest> rumbles_;
    int nextDevice_ = 1;
    bool hasAccelerometer_ = false;
};

}  // namespace engine
