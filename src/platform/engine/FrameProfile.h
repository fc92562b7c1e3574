// Where a frame's game work goes: the wall time of each phase of the frame loop, for the state trace
// and the whole-game benchmark. The runtime switches between its phases; a subsystem that does work
// worth telling apart inside one of them (drawing the interface, mixing audio) opens a Scope, whose
// time then counts for its own phase and not for the enclosing one. The phases of a frame add up to
// its total: nothing outside Runtime::Frame (presenting, pacing, writing the trace) is counted.
//
// Always on: a switch reads the steady clock once and allocates nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class FramePhase : uint8_t { Input, Fixed, Update, Anim, Late, Render, Ui, Audio, End, Count };

// One frame's work by phase.
struct FrameSample {
    static constexpr size_t kPhases = static_cast<size_t>(FramePhase::Count);

    std::array<int64_t, kPhases> nanoseconds{};
    int64_t total() const;
    int64_t operator[](FramePhase phase) const { return nanoseconds[static_cast<size_t>(phase)]; }
};

class FrameProfile {
public:
    static constexpr size_t kPhases = FrameSample::kPhases;
    using Sample = FrameSample;

    // The trace's name of a phase ("input", "fixed", ... "end").
    static std::string_view Name(FramePhase phase);

    // ---- the runtime's frame
    static void BeginFrame();
    static void Switch(FramePhase phase);
    static void EndFrame();
    // The last whole frame.
    static const Sample& lastFrame() { return last_; }

    // Work inside another phase that counts for `phase` (outside a frame it does nothing).
    class Scope {
    public:
        explicit Scope(FramePhase phase);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FramePhase previous_;
        bool active_;
    };

private:
    static int64_t Now();

    static inline Sample current_{};
    static inline Sample last_{};
    static inline FramePhase phase_ = FramePhase::Input;
    static inline int64_t mark_ = 0;
    static inline bool inFrame_ = false;
};

}  // namespace engine
