// Audio mixers: a tree of groups under a master group, and named parameters exposed to game code
// ("MasterVolume" in decibels, "MasterPitch" as a rate), set and read by name the way a mixer asset's
// exposed parameters are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"

namespace engine {

class VoiceMixer;

class AudioMixer {
public:
    enum class Parameter { Volume, Pitch };

    AudioMixer(std::string name, VoiceMixer& voices);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }

    // ---- groups
    AudioMixerGroup& masterGroup() { return *groups_.front(); }
    // A new group under `parent` (the master group when null).
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // ---- exposed parameters
    void ExposeParameter(std::string name, AudioMixerGroup& group, Parameter which);
    // False (and a warning in the log) when no parameter of that name is exposed.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the neutral value: 0 dB or a pitch of 1.
    bool ClearFloat(std::string_view name);

private:
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
        Parameter which;
    };
    const Exposed* FindParameter(std::string_view name) const;

    std::string name_;
    VoiceMixer& voices_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Exposed> parameters_;
};

}  // namespace engine
