/*
 * Owns a tree of groups and maps exposed names to the volume or pitch of one group. SetFloat,
 * GetFloat and ClearFloat resolve the name through FindParameter and then act on the group itself,
 * so no value is stored here and a change made directly on the group shows up in GetFloat.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/engine/Log.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, VoiceMixer& voices) : name_(std::move(name)), voices_(voices) {
    // The master must be the first entry, because masterGroup() returns the front.
    groups_.emplace_back(new AudioMixerGroup(*this, "Master", nullptr, voices_));
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    // A parent from another mixer is replaced by this mixer's master, so the tree never crosses
    // mixers.
    if (!parent || &parent->audioMixer() != this) parent = &masterGroup();
    groups_.emplace_back(new AudioMixerGroup(*this, std::move(name), parent, voices_));
    // The reference survives later additions, since the vector holds pointers and groups are not
    // removed.
    return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& group : groups_) {
        if (group->name() == name) return group.get();
    }
    return nullptr;
}

void AudioMixer::ExposeParameter(std::string name, AudioMixerGroup& group, Parameter which) {
    for (Exposed& exposed : parameters_) {
        if (exposed.name == name) {
            // Exposing a name again redirects it to the new group and parameter, which keeps names
            // unique.
            exposed = {std::move(name), &group, which};
            return;
        }
    }
    parameters_.push_back({std::move(name), &group, which});
}

const AudioMixer::Exposed* AudioMixer::FindParameter(std::string_view name) const {
    for (const Exposed& exposed : parameters_) {
        if (exposed.name == name) return &exposed;
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const Exposed* exposed = FindParameter(name);
    if (!exposed) {
        Log::Warning("Audio mixer '{}' has no exposed parameter '{}'.", name_, name);
        return false;
    }
    if (exposed->which == Parameter::Volume) {
        exposed->group->SetVolumeDecibels(value);
    } else {
        exposed->group->SetPitch(value);
    }
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const Exposed* exposed = FindParameter(name);
    // On failure the caller's value is left untouched, and nothing is logged.
    if (!exposed) return false;
    value = exposed->which == Parameter::Volume ? exposed->group->volumeDecibels() : exposed->group->pitch();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    const Exposed* exposed = FindParameter(name);
    // Checked here first so an unknown name returns false without SetFloat's warning.
    if (!exposed) return false;
    return SetFloat(name, exposed->which == Parameter::Volume ? 0.0f : 1.0f);
}

}  // namespace engine
