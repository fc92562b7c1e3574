// Held keys and this frame's presses and releases, by key code. Several inputs may hold one code (two
// controllers on "joystick button 0"): it is held while any of them holds it, goes down when the first
// presses it and up when the last lets go. A press and release within one frame reports both edges,
// and the key reads as held for that frame, so a quick tap is never lost between two samples.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/input/KeyCode.h"

namespace engine {

class KeyStates {
public:
    // Forgets the previous frame's presses and releases.
    void BeginFrame();
    void Press(int code);
    void Release(int code);
    // Every held code goes up and this frame's presses are forgotten (focus lost, input reset).
    void ReleaseAll();

    bool Held(int code) const {
        return Valid(code) && (holders_[static_cast<size_t>(code)] > 0 || down_[static_cast<size_t>(code)]);
    }
    bool Down(int code) const { return Valid(code) && down_[static_cast<size_t>(code)]; }
    bool Up(int code) const { return Valid(code) && up_[static_cast<size_t>(code)]; }
    bool anyHeld() const { return heldCount_ > 0 || down_.any(); }
    bool anyDown() const { return down_.any(); }

private:
    static bool Valid(int code) { return code > KeyCode::None && code < KeyCode::kCount; }

    std::array<uint8_t, KeyCode::kCount> holders_{};
    std::bitset<KeyCode::kCount> down_;
    std::bitset<KeyCode::kCount> up_;
    int heldCount_ = 0;
};

}  // namespace engine
