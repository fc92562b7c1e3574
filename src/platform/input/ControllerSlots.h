// Game controllers by slot. A controller takes the first free slot when plugged in and keeps it; when it
// is unplugged its slot stays in the name list with an empty name, so the list only grows (up to eight
// slots) and a newly plugged controller fills the first empty slot. A device without a name shows as
// an empty entry too.
//
// Axes of every controller, by number: 0 left stick x, 1 left stick y, 2 right stick x, 3 right stick
// y (sticks -1..1, x to the right and y downwards), 4 left trigger, 5 right trigger (0..1), 6 pad x
// (-1 left .. 1 right), 7 pad y (-1 up .. 1 down). The pad axes follow the pad buttons 11..14.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"

namespace engine {

class ControllerSlots {
public:
    static constexpr int kMaxSlots = KeyCode::kMaxJoysticks;
    static constexpr int kAxes = 8;
    static constexpr int kLeftStickX = 0, kLeftStickY = 1, kRightStickX = 2, kRightStickY = 3;
    static constexpr int kLeftTrigger = 4, kRightTrigger = 5, kPadX = 6, kPadY = 7;
    static constexpr int kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14;

    ControllerSlots();

    // The slot the device now occupies; -1 when all slots are taken or the device is known already.
    int Add(int device, std::string_view name);
    // The slot the device left; -1 for an unknown device.
    int Remove(int device);
    int SlotOf(int device) const;
    bool connected(int slot) const { return Valid(slot) && slots_[static_cast<size_t>(slot)].device >= 0; }
    int deviceIn(int slot) const { return Valid(slot) ? slots_[static_cast<size_t>(slot)].device : -1; }

    // Changes a button's state; false when it already was in that state.
    bool SetButton(int slot, int button, bool down);
    uint32_t buttons(int slot) const { return Valid(slot) ? slots_[static_cast<size_t>(slot)].buttons : 0; }
    void SetAxis(int slot, int axis, float value);
    float axis(int slot, int axis) const;
    // The value furthest from rest among connected controllers.
    float AxisOfAny(int axis) const;

    // One entry per slot, as the platform named the device ("" for an empty slot or a nameless device).
    const std::vector<std::string>& names() const { return names_; }

private:
    struct Slot {
        int device = -1;
        uint32_t buttons = 0;
        std::array<float, kAxes> axes{};
    };
    static bool Valid(int slot) { return slot >= 0 && slot < kMaxSlots; }

    std::array<Slot, kMaxSlots> slots_{};
    std::vector<std::string> names_;
};

}  // namespace engine
