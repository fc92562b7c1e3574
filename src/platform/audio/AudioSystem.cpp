/*
 * Connects sources, listeners, mixers and the output device around one voice mixer. The
 * constructor opens the device, creates the two standard mixers and takes in objects that are
 * already enabled; after that, sources and listeners register themselves. Each Render refreshes
 * the registered sources first and then lets the device advance. The lists hold raw pointers, so
 * objects must unregister before they are destroyed.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/FrameProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// Folds only the letters A to Z and compares other characters as they are. Texts of different
// length are unequal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    });
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (current_) Log::Error("A second audio system was created; the newest one is current.");
    current_ = this;
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
    // The voice mixer is declared before the device, so it is already built here and is destroyed
    // after the device that renders from it.
    if (!device_->Open(voices_)) {
        const std::string_view reason = device_->failureReason();
        Log::Warning("Audio: no sound device could be opened{}{}{}; the game runs muted.",
                     reason.empty() ? "" : " (", reason, reason.empty() ? "" : ")");
        device_ = std::make_unique<NullAudioDevice>();
        device_->Open(voices_);
    }
    sources_.reserve(256);
    listeners_.reserve(4);
    // The order matters: mainMixer() returns the first mixer and sportMixer() the second.
    CreateMixer("Main");
    CreateMixer("Sport");
    if (!Runtime::Exists()) return;
    Runtime& runtime = Runtime::Current();
    runtime.AddSubsystem(this);
    // Sources and listeners enabled before the audio system existed join it now.
    std::vector<AudioListener*> listeners;
    runtime.FindObjectsOfType(listeners);
    for (AudioListener* listener : listeners) {
        if (listener->isActiveAndEnabled()) Register(*listener);
    }
    std::vector<AudioSource*> sources;
    runtime.FindObjectsOfType(sources);
    for (AudioSource* source : sources) {
        if (source->isActiveAndEnabled()) Register(*source);
    }
}

AudioSystem::~AudioSystem() {
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
    // The device closes first so that its audio thread, if it has one, has stopped rendering
    // before the sources and the voice mixer are taken down.
    device_->Close();
    // Detach only resets the source's own fields. Unregister would change the list while this loop
    // walks it.
    for (AudioSource* source : sources_) source->Detach();
    // If a newer system has become current, it stays so when an older one ends.
    if (current_ == this) current_ = nullptr;
}

AudioMixer& AudioSystem::CreateMixer(std::string name) {
    // Each mixer has its own allocation, so the returned reference stays valid when the list
    // grows.
    auto& mixer = *mixers_.emplace_back(std::make_unique<AudioMixer>(std::move(name), voices_));
    mixer.ExposeParameter("MasterVolume", mixer.masterGroup(), AudioMixer::Parameter::Volume);
    mixer.ExposeParameter("MasterPitch", mixer.masterGroup(), AudioMixer::Parameter::Pitch);
    return mixer;
}

AudioMixer* AudioSystem::FindMixer(std::string_view name) const {
    for (const auto& mixer : mixers_) {
        if (EqualsIgnoringCase(mixer->name(), name)) return mixer.get();
    }
    return nullptr;
}

// ---- registration ----------------------------------------------------------------------------------

void AudioSystem::Register(AudioSource& source) {
    if (source.registryIndex_ >= 0) return;
    source.registryIndex_ = static_cast<int>(sources_.size());
    sources_.push_back(&source);
}

// Removes in constant time by moving the last source into the gap: taking A out of A, B, C leaves
// C, B, and C's index becomes 0. If the source is itself the last, it is written over itself, so
// its index must be set to -1 at the very end.
void AudioSystem::Unregister(AudioSource& source) {
    const int index = source.registryIndex_;
    if (index < 0) return;
    AudioSource* last = sources_.back();
    sources_[static_cast<size_t>(index)] = last;
    last->registryIndex_ = index;
    sources_.pop_back();
    source.registryIndex_ = -1;
}

void AudioSystem::Register(AudioListener& listener) {
    // Listeners keep the order in which they were enabled, because the front one is the one that
    // hears. When it leaves, the next in line takes over.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
        listeners_.push_back(&listener);
    }
}

void AudioSystem::Unregister(AudioListener& listener) {
    std::erase(listeners_, &listener);
}

// ---- the mix ---------------------------------------------------------------------------------------

VoiceMixer::VoiceParams AudioSystem::ParamsFor(const AudioSource& source, float volumeScale,
                                               bool loop) const {
    AudioSpatial::Listener ears;
    const AudioListener* listener = activeListener();
    if (listener) {
        ears.position = listener->transform().position();
        ears.right = listener->transform().right();
    }
    AudioSpatial::Placement placement = source.placement();
    // Mute only sets the level to zero; the source keeps its voice. Otherwise a volume of 0.8 with
    // a one-shot scale of 0.5 gives 0.4.
    placement.volume *= source.mute ? 0.0f : volumeScale;
    const AudioSpatial::StereoGains gains =
        AudioSpatial::Gains(placement, source.transform().position(), listener ? &ears : nullptr);
    const AudioMixerGroup* group = source.outputAudioMixerGroup();
    // A group of -1 plays the voice ungrouped, as does a source with no output group.
    return {.gainLeft = gains.left,
            .gainRight = gains.right,
            .pitch = std::clamp(source.pitch, 0.0f, AudioSource::kMaxPitch),
            .loop = loop,
            .group = group ? group->voiceGroup() : -1};
}

void AudioSystem::Render() {
    FrameProfile::Scope audio(FramePhase::Audio);
    for (size_t i = 0; i < sources_.size(); ++i) {
        AudioSource& source = *sources_[i];
        if (listeners_.empty() && !warnedNoListener_ && source.spatialBlend > 0 && source.voice_ >= 0) {
            Log::Warning("Audio: there is no audio listener in the scene; 3D sounds play unplaced.");
            warnedNoListener_ = true;
        }
        source.Refresh(*this);
    }
    voices_.Maintain();
    // The refresh above comes first so that a device mixing inside this call, such as the null
    // device, uses this frame's gains. The SDL device ignores the call because its own thread
    // pulls the sound.
    device_->AdvanceFrame(Time::unscaledDeltaTime());
    voices_.Maintain();
}

}  // namespace engine
