/*
 * Turns a group's decibel level and pitch into the linear gain and rate of one voice mixer group,
 * and sends both again whenever either setter has clamped a new value.
 */
#include "platform/audio/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/VoiceMixer.h"
#include "platform/engine/Log.h"

namespace engine {

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent,
                                 VoiceMixer& voices)
    : mixer_(mixer),
      name_(std::move(name)),
      parent_(parent),
      voices_(voices),
      voiceGroup_(voices.CreateGroup(parent ? parent->voiceGroup_ : -1)) {
    if (voiceGroup_ < 0)
        Log::Error("Audio: no mixer group left for '{}'; its sources play ungrouped.", name_);
}

float AudioMixerGroup::DecibelsToGain(float decibels) {
    // For example, -20 dB gives 10^-1 = 0.1, and the upper limit of 20 dB gives 10.
    return decibels <= kMinDecibels ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

void AudioMixerGroup::SetVolumeDecibels(float decibels) {
    // NaN is caught first because std::clamp would hand it through unchanged.
    decibels_ = std::isnan(decibels) ? 0.0f : std::clamp(decibels, kMinDecibels, kMaxDecibels);
    Send();
}

void AudioMixerGroup::SetPitch(float pitch) {
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    Send();
}

void AudioMixerGroup::Send() {
    voices_.SetGroup(voiceGroup_, DecibelsToGain(decibels_), pitch_);
}

}  // namespace engine
