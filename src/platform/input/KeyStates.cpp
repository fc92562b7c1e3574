#include "platform/input/KeyStates.h"

namespace engine {

void KeyStates::BeginFrame() {
    down_.reset();
    up_.reset();
}

void KeyStates::Press(int code) {
    if (!Valid(code)) return;
    uint8_t& holders = holders_[static_cast<size_t>(code)];
    if (holders == 255) return;
    if (holders++ == 0) {
        down_.set(static_cast<size_t>(code));
        ++heldCount_;
    }
}

void KeyStates::Release(int code) {
    if (!Valid(code)) return;
    uint8_t& holders = holders_[static_cast<size_t>(code)];
    if (holders == 0) return;  // a release without a press (held since before focus) is ignored
    if (--holders == 0) {
        up_.set(static_cast<size_t>(code));
        --heldCount_;
    }
}

void KeyStates::ReleaseAll() {
    down_.reset();  // nothing reads as pressed after a reset, not even a tap of this frame
    for (size_t code = 0; code < holders_.size(); ++code) {
        if (holders_[code] == 0) continue;
        holders_[code] = 0;
        up_.set(code);
    }
    heldCount_ = 0;
}

}  // namespace engine
