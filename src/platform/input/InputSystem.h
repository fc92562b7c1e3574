// The input system: polls its source at the start of every frame (the engine's input sample) and keeps
// what the game reads through `engine::Input`: keys and their edges, named axes, touches (the mouse
// with its left button held counts as one), the mouse, controllers by slot, and the accelerometer.
// Without a real accelerometer, tilt is simulated from the "Tilt_Roll" and "Tilt_Pitch" axes (keys in
// content), up to kSimulatedTiltDegrees either way, starting flat face up.
//
// Created with a runtime current, it joins that runtime. Exactly one input system is current at a time.
// Sampling allocates nothing once the touch and axis lists have reached their working sizes.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/Runtime.h"
#include "platform/engine/Vector.h"
#include "platform/input/ControllerSlots.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputSource.h"
#include "platform/input/KeyStates.h"
#include "platform/input/TouchTracker.h"

namespace engine {

class InputSystem final : public Subsystem, private InputEvents {
public:
    static constexpr float kSimulatedTiltDegrees = 90;
    static constexpr const char* kTiltRollAxis = "Tilt_Roll";    // + tips the right edge down
    static constexpr const char* kTiltPitchAxis = "Tilt_Pitch";  // + tips the top edge down
    static constexpr uint64_t kMousePointer = ~uint64_t{0};

    InputSystem(std::unique_ptr<InputSource> source, InputAxes axes);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Current() { return current_; }

    InputSource& source() { return *source_; }
    void SampleInput() override;

    // ---- state of this frame
    const KeyStates& keys() const { return keys_; }
    const InputAxes& axes() const { return axes_; }
    InputAxes& axes() { return axes_; }
    const TouchTracker& touches() const { return touches_; }
    const ControllerSlots& controllers() const { return controllers_; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return scrollDelta_; }
    Vector3 acceleration() const { return acceleration_; }

    // Rumble on the controller in `slot`, or on every controller for -1; false when none rumbled.
    bool Rumble(int slot, float lowFrequency, float highFrequency, float seconds);
    // Releases every key and button, cancels every touch and returns every axis to rest.
    void ResetInputAxes();
    // Where typing goes (the open text field); see InputEvents::TextTyped.
    void SetTypingListener(std::function<void(std::string_view text)> listener) {
        typingListener_ = std::move(listener);
    }

private:
    // InputEvents
    void KeyChanged(int keyCode, bool down) override;
    void MouseMoved(Vector2 position) override;
    void MouseButtonChanged(int button, bool down) override;
    void MouseScrolled(Vector2 delta) override;
    void PointerDown(uint64_t pointer, Vector2 position) override;
    void PointerMoved(uint64_t pointer, Vector2 position) override;
    void PointerUp(uint64_t pointer, bool canceled) override;
    void ControllerAdded(int device, std::string_view name) override;
    void ControllerRemoved(int device) override;
    void ControllerButtonChanged(int device, int button, bool down) override;
    void ControllerAxisChanged(int device, int axis, float value) override;
    void AccelerationChanged(Vector3 acceleration) override;
    void TextTyped(std::string_view text) override;

    void SetControllerButton(int slot, int button, bool down);
    Vector3 SimulatedTilt() const;

    static inline InputSystem* current_ = nullptr;

    std::unique_ptr<InputSource> source_;
    InputAxes axes_;
    KeyStates keys_;
    TouchTracker touches_;
    ControllerSlots controllers_;
    Vector2 mousePosition_;
    Vector2 scrollDelta_;
    Vector3 acceleration_{0, 0, -1};
    std::function<void(std::string_view)> typingListener_;
};

}  // namespace engine
