// The audio system: the output device, the voice mixer, the game's mixers and the named sound library,
// and the per-frame refresh that places every playing source relative to the listener.
//
// It is an engine subsystem: created with a runtime current, it joins that runtime and refreshes the
// mix in the render hook (after LateUpdate, once cameras have moved). With the null device that refresh
// also advances playback by the frame's real duration. Exactly one audio system is current at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/engine/Runtime.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem final : public Subsystem {
public:
    static constexpr int kSampleRate = 48000;

    // Opens `device` (the null device when none is given); a device that cannot be opened is replaced
    // by the null device, with a warning.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current() { return current_; }

    AudioDevice& device() { return *device_; }
    VoiceMixer& voices() { return voices_; }
    const VoiceMixer& voices() const { return voices_; }
    SoundLibrary& sounds() { return sounds_; }

    // ---- mixers. "Main" and "Sport" (vehicle sound) exist from the start; every mixer exposes
    // "MasterVolume" (decibels) and "MasterPitch" on its master group.
    AudioMixer& mainMixer() { return *mixers_[0]; }
    AudioMixer& sportMixer() { return *mixers_[1]; }
    AudioMixer& CreateMixer(std::string name);
    // By name, ignoring case; nullptr when there is none.
    AudioMixer* FindMixer(std::string_view name) const;

    // The listener that hears: the first one enabled, or nullptr.
    AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

    void Render() override;

private:
    friend class AudioSource;
    friend class AudioListener;

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);
    // The voice parameters of `source` at this moment.
    VoiceMixer::VoiceParams ParamsFor(const AudioSource& source, float volumeScale, bool loop) const;

    static inline AudioSystem* current_ = nullptr;

    VoiceMixer voices_{kSampleRate};
    std::unique_ptr<AudioDevice> device_;
    SoundLibrary sounds_;
    std::vector<std::unique_ptr<AudioMixer>> mixers_;
    std::vector<AudioSource*> sources_;  // enabled sources
    std::vector<AudioListener*> listeners_;
    bool warnedNoListener_ = false;
};

}  // namespace engine
