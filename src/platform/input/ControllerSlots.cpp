/*
 * Maps platform device ids to a fixed set of slots and keeps the buttons and axes of each. A
 * device must be added before its input counts: writes to a free slot are ignored and reads of it
 * give 0. Names live in a separate list that grows with the highest slot used so far.
 */
#include "platform/input/ControllerSlots.h"

#include <algorithm>
#include <cmath>

namespace engine {

ControllerSlots::ControllerSlots() {
    names_.reserve(kMaxSlots);
}

int ControllerSlots::Add(int device, std::string_view name) {
    if (device < 0 || SlotOf(device) >= 0) return -1;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        Slot& entry = slots_[static_cast<size_t>(slot)];
        if (entry.device >= 0) continue;
        // Starts from a fresh slot, so no button or axis of an earlier device carries over.
        entry = Slot{.device = device};
        if (static_cast<size_t>(slot) >= names_.size()) names_.resize(static_cast<size_t>(slot) + 1);
        names_[static_cast<size_t>(slot)] = name;
        return slot;
    }
    return -1;
}

int ControllerSlots::Remove(int device) {
    const int slot = SlotOf(device);
    if (slot < 0) return -1;
    slots_[static_cast<size_t>(slot)] = Slot{};
    // The entry is emptied, not erased, so later names keep their slot index.
    names_[static_cast<size_t>(slot)].clear();
    return slot;
}

int ControllerSlots::SlotOf(int device) const {
    if (device < 0) return -1;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        if (slots_[static_cast<size_t>(slot)].device == device) return slot;
    }
    return -1;
}

bool ControllerSlots::SetButton(int slot, int button, bool down) {
    if (!connected(slot) || button < 0 || button >= KeyCode::kButtonsPerJoystick) return false;
    Slot& entry = slots_[static_cast<size_t>(slot)];
    const uint32_t bit = uint32_t{1} << button;
    // Repeated events for an unchanged button end here, so true marks a real change.
    if (((entry.buttons & bit) != 0) == down) return false;
    entry.buttons = down ? entry.buttons | bit : entry.buttons & ~bit;
    auto held = [&](int b) { return (entry.buttons >> b & 1u) ? 1.0f : 0.0f; };
    // Recomputed from the held buttons at every button change, so opposite directions cancel to 0
    // and releasing one restores the other.
    entry.axes[kPadX] = held(kPadRight) - held(kPadLeft);
    entry.axes[kPadY] = held(kPadDown) - held(kPadUp);
    return true;
}

void ControllerSlots::SetAxis(int slot, int axis, float value) {
    // NaN is refused here because std::clamp would let it through.
    if (!connected(slot) || axis < 0 || axis >= kAxes || std::isnan(value)) return;
    slots_[static_cast<size_t>(slot)].axes[static_cast<size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

float ControllerSlots::axis(int slot, int axis) const {
    if (!connected(slot) || axis < 0 || axis >= kAxes) return 0;
    return slots_[static_cast<size_t>(slot)].axes[static_cast<size_t>(axis)];
}

float ControllerSlots::AxisOfAny(int axis) const {
    float furthest = 0;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        const float value = this->axis(slot, axis);
        // Compares distance from 0 but keeps the sign: -0.8 beats 0.5. On a tie the lowest slot
        // wins.
        if (std::abs(value) > std::abs(furthest)) furthest = value;
    }
    return furthest;
}

}  // namespace engine
