// One group of an audio mixer: a level in decibels and a pitch applied to every source routed into it
// and into its child groups. Groups live as long as their mixer.
#pragma once

#include <string>

namespace engine {

class AudioMixer;
class VoiceMixer;

class AudioMixerGroup {
public:
    static constexpr float kMinDecibels = -80;  // this level and below is silence
    static constexpr float kMaxDecibels = 20;
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 10;

    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& name() const { return name_; }
    AudioMixer& audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }

    float volumeDecibels() const { return decibels_; }
    void SetVolumeDecibels(float decibels);  // clamped to kMinDecibels..kMaxDecibels
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to kMinPitch..kMaxPitch; changes speed and pitch together

    // The linear gain of a level: 0 at kMinDecibels and below.
    static float DecibelsToGain(float decibels);

    // The voice mixer's group behind this one (-1 when the voice mixer had no group left).
    int voiceGroup() const { return voiceGroup_; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent, VoiceMixer& voices);
    void Send();

    AudioMixer& mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    VoiceMixer& voices_;
    int voiceGroup_;
    float decibels_ = 0;
    float pitch_ = 1;
};

}  // namespace engine
