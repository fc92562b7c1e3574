// Audio clips: immutable PCM sample data (32-bit float, interleaved, one or two channels) with a name.
// Clips are shared: sources and playing voices hold them by shared pointer, so a clip lives as long
// as anything may still read it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Samples are interleaved frames; a trailing partial frame is dropped. Channels are clamped to 1..2
    // and the frequency to at least 1 Hz.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in frames (one sample per channel).
    int samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    const float* data() const { return samples_.data(); }

private:
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

    std::string name_;
    int channels_;
    int frequency_;
    int frames_;
    std::vector<float> samples_;
};

}  // namespace engine
