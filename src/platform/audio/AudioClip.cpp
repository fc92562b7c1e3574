/*
 * Builds clips whose sample count is a whole number of frames, so that frames times channels
 * matches the buffer.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace engine {

// Members initialise in declaration order: frames_ needs the clamped channels_, and must read the
// size before samples is moved from.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      frequency_(std::max(1, frequency)),
      frames_(static_cast<int>(samples.size() / static_cast<size_t>(channels_))),
      samples_(std::move(samples)) {
    // Seven stereo samples make 3 frames, so the buffer shrinks to 6.
    samples_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples) {
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), channels, frequency, std::move(samples)));
}

}  // namespace engine
