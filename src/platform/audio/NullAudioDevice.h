// The device without sound hardware (headless runs, tests, benchmarks): each frame it mixes as many
// frames as the frame lasted and throws them away, so playback advances in step with real time and a
// sound ends when it would have ended. Beyond its last second a long frame is only skipped through.
// It keeps the peak level of the last frame's mix per channel.
#pragma once

#include <array>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    struct Peak {
        float left = 0;
        float right = 0;
    };

    NullAudioDevice();

    bool Open(VoiceMixer& mixer) override;
    void Close() override { mixer_ = nullptr; }
    void AdvanceFrame(double seconds) override;
    std::string_view name() const override { return "null"; }

    // Largest absolute sample per channel mixed during the last AdvanceFrame.
    Peak lastPeak() const { return peak_; }

private:
    VoiceMixer* mixer_ = nullptr;
    double pendingFrames_ = 0;  // the fraction of a frame carried over to the next advance
    std::vector<float> block_;
    Peak peak_;
};

}  // namespace engine
