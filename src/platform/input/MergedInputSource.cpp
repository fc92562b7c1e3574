/*
 * Polls the devices and then the script into one event sink. Script events pass through a
 * forwarder that adds a fixed offset to device and pointer ids, and Rumble subtracts the offset
 * again to reach the script's controller.
 */
#include "platform/input/MergedInputSource.h"

namespace engine {

// Passes the script's events on with its device and pointer ids moved into their own range.
class MergedInputSource::Shifted final : public InputEvents {
public:
    explicit Shifted(InputEvents& to) : to_(to) {}

    // Keys carry no source id: in KeyStates a key held by both keyboard and script stays held
    // until both let go.
    void KeyChanged(int keyCode, bool down) override { to_.KeyChanged(keyCode, down); }
    void MouseMoved(Vector2 position) override { to_.MouseMoved(position); }
    void MouseButtonChanged(int button, bool down) override { to_.MouseButtonChanged(button, down); }
    void MouseScrolled(Vector2 delta) override { to_.MouseScrolled(delta); }
    void PointerDown(uint64_t pointer, Vector2 position) override {
        // Script pointer 5 becomes 2^62 + 5, far from small device ids and from the mouse's
        // all-ones id.
        to_.PointerDown(pointer + kScriptPointerOffset, position);
    }
    void PointerMoved(uint64_t pointer, Vector2 position) override {
        to_.PointerMoved(pointer + kScriptPointerOffset, position);
    }
    void PointerUp(uint64_t pointer, bool canceled) override {
        to_.PointerUp(pointer + kScriptPointerOffset, canceled);
    }
    void ControllerAdded(int device, std::string_view name) override {
        // Script device 1 becomes 1048577. Later events for the device need the same offset, or
        // they would reach another controller.
        to_.ControllerAdded(device + kScriptDeviceOffset, name);
    }
    void ControllerRemoved(int device) override { to_.ControllerRemoved(device + kScriptDeviceOffset); }
    void ControllerButtonChanged(int device, int button, bool down) override {
        to_.ControllerButtonChanged(device + kScriptDeviceOffset, button, down);
    }
    void ControllerAxisChanged(int device, int axis, float value) override {
        to_.ControllerAxisChanged(device + kScriptDeviceOffset, axis, value);
    }
    void AccelerationChanged(Vector3 acceleration) override { to_.AccelerationChanged(acceleration); }
    void TextTyped(std::string_view text) override { to_.TextTyped(text); }

private:
    InputEvents& to_;
};

MergedInputSource::MergedInputSource(std::unique_ptr<InputSource> devices,
                                     std::unique_ptr<InputSource> script)
    : devices_(std::move(devices)), script_(std::move(script)) {}

MergedInputSource::~MergedInputSource() = default;

void MergedInputSource::Poll(InputEvents& events) {
    // Devices go first, so when both report a mouse position or acceleration in one poll, the
    // script's value stands.
    devices_->Poll(events);
    Shifted shifted(events);
    script_->Poll(shifted);
}

bool MergedInputSource::Rumble(int device, float lowFrequency, float highFrequency, float seconds) {
    // Device 1048577 goes to the script as its own device 1; lower ids go to the devices
    // unchanged.
    if (device >= kScriptDeviceOffset)
        return script_->Rumble(device - kScriptDeviceOffset, lowFrequency, highFrequency, seconds);
    return devices_->Rumble(device, lowFrequency, highFrequency, seconds);
}

bool MergedInputSource::hasAccelerometer() const {
    return devices_->hasAccelerometer() || script_->hasAccelerometer();
}

}  // namespace engine
