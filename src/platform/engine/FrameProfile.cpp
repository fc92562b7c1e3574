/*
 * Splits a frame's time among its phases with one running mark. Each switch charges the time since
 * the mark to the phase being left and moves the mark to the same clock reading, so no time is
 * lost or counted twice. BeginFrame must come first, as switches outside a frame are ignored.
 */
#include "platform/engine/FrameProfile.h"

#include <chrono>
#include <numeric>

namespace engine {

int64_t FrameSample::total() const {
    return std::accumulate(nanoseconds.begin(), nanoseconds.end(), int64_t{0});
}

std::string_view FrameProfile::Name(FramePhase phase) {
    // Same order as the FramePhase values, which index this table.
    static constexpr std::array<std::string_view, kPhases> names = {
        "input", "fixed", "update", "anim", "late", "render", "ui", "audio", "end"};
    return phase < FramePhase::Count ? names[static_cast<size_t>(phase)] : std::string_view{};
}

int64_t FrameProfile::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameProfile::BeginFrame() {
    current_ = {};
    phase_ = FramePhase::Input;
    inFrame_ = true;
    mark_ = Now();
}

void FrameProfile::Switch(FramePhase phase) {
    if (!inFrame_) return;
    const int64_t now = Now();
    current_.nanoseconds[static_cast<size_t>(phase_)] += now - mark_;
    mark_ = now;
    phase_ = phase;
}

void FrameProfile::EndFrame() {
    // Switching to the same phase charges the time still open before the sample is published.
    Switch(phase_);
    inFrame_ = false;
    last_ = current_;
}

// Remembers the enclosing phase, so nested scopes each return to the one around them.
FrameProfile::Scope::Scope(FramePhase phase) : previous_(phase_), active_(inFrame_) {
    if (active_) Switch(phase);
}

FrameProfile::Scope::~Scope() {
    if (active_) Switch(previous_);
}

}  // namespace engine
