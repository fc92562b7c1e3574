// Clips with known content for the audio tests: a constant level (so peaks show gains exactly) and a
// sine (so zero crossings show the playback rate).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace audio_test {

inline std::shared_ptr<engine::AudioClip> ConstantClip(float level, float seconds, int frequency = 48000) {
    const auto frames = static_cast<size_t>(seconds * static_cast<float>(frequency));
    return engine::AudioClip::Create("constant", 1, frequency, std::vector<float>(frames, level));
}

inline std::shared_ptr<engine::AudioClip> SineClip(float hz, float seconds, int frequency) {
    const auto frames = static_cast<size_t>(seconds * static_cast<float>(frequency));
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] = std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(frequency));
    }
    return engine::AudioClip::Create("sine", 1, frequency, std::move(samples));
}

}  // namespace audio_test
