/*
 * Plays a clip on one voice and short extra clips on up to eight more, each voice borrowed from
 * the current audio system's voice mixer. Play and PlayOneShot register the source, acquire a
 * voice and start it; Refresh then sends the current settings to each held voice or gives it back
 * once it has ended. A voice number of -1 means that none is held.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

AudioSystem* SystemFor(const char* what) {
    AudioSystem* system = AudioSystem::Current();
    // The flag is shared by all callers, so only the first call without an audio system is
    // reported, whichever method made it.
    static bool warned = false;
    if (!system && !warned) {
        Log::Warning("Audio: {} was called with no audio system running; nothing is heard.", what);
        warned = true;
    }
    return system;
}

}  // namespace

AudioSource::AudioSource() {
    receivesFrameCallbacks_ = false;
}

AudioSource::~AudioSource() {
    if (AudioSystem* system = AudioSystem::Current()) {
        ReleaseVoice(*system, voice_);
        for (OneShot& shot : oneShots_) ReleaseVoice(*system, shot.voice);
        // The audio system's list holds raw pointers, so the source must leave it before its
        // memory goes.
        system->Unregister(*this);
    }
}

void AudioSource::OnEnable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
    // Play registers the source again, which does nothing when it is already in the list.
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Voices go back before the source leaves the list: Refresh reaches only listed sources, so
    // nothing would update or free a voice kept past this point.
    Stop();
    if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

// Called while the audio system is being destroyed. The voices are forgotten rather than released,
// and the output is cleared because the groups end with the system's mixers.
void AudioSource::Detach() {
    voice_ = -1;
    for (OneShot& shot : oneShots_) shot.voice = -1;
    output_ = nullptr;
    registryIndex_ = -1;
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("Audio: {} on the disabled audio source of '{}' is ignored.", what, gameObject().name);
    return false;
}

AudioSpatial::Placement AudioSource::placement() const {
    return {.volume = volume,
            .panStereo = panStereo,
            .spatialBlend = spatialBlend,
            .minDistance = minDistance,
            .maxDistance = maxDistance,
            .rolloff = rolloffMode};
}

// Takes the caller's slot by reference and resets it to -1, so a second release of the same slot
// does nothing.
void AudioSource::ReleaseVoice(AudioSystem& system, int& voice) {
    if (voice < 0) return;
    system.voices().Release(voice);
    voice = -1;
}

// ---- clip ------------------------------------------------------------------------------------------

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    if (AudioSystem* system = AudioSystem::Current()) ReleaseVoice(*system, voice_);
    paused_ = false;
    clip_ = std::move(clip);
}

// ---- playback --------------------------------------------------------------------------------------

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    AudioSystem* system = SystemFor("Play");
    if (!system) return;
    // Covers a source that was enabled while no audio system was current.
    system->Register(*this);
    // The old voice is given back before the clip is checked, so Play without a clip still ends
    // what was playing.
    ReleaseVoice(*system, voice_);
    paused_ = false;
    if (!clip_) return;
    voice_ = system->voices().AcquireVoice();
    if (voice_ < 0) {
        Log::Warning("Audio: every voice is busy; '{}' on '{}' is not played.", clip_->name(),
                     gameObject().name);
        return;
    }
    system->voices().Start(voice_, clip_, system->ParamsFor(*this, 1, loop));
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("Audio: PlayOneShot on '{}' was given no clip.", gameObject().name);
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    AudioSystem* system = SystemFor("PlayOneShot");
    if (!system) return;
    system->Register(*this);
    OneShot& shot = oneShots_[static_cast<size_t>(nextOneShot_)];
    // The slots are taken in turn: after index 7 comes (7 + 1) % 8 = 0, so a ninth one-shot cuts
    // off the first if that is still sounding.
    nextOneShot_ = (nextOneShot_ + 1) % kMaxOneShots;
    ReleaseVoice(*system, shot.voice);
    shot.voice = system->voices().AcquireVoice();
    if (shot.voice < 0) return;
    // A negative scale becomes silence. There is no upper limit here, but the product with the
    // volume is clamped later: 0.5 × 3 = 1.5 is heard as 1.
    shot.volumeScale = std::max(0.0f, volumeScale);
    system->voices().Start(shot.voice, std::move(clip), system->ParamsFor(*this, shot.volumeScale, false));
}

void AudioSource::Stop() {
    paused_ = false;
    AudioSystem* system = AudioSystem::Current();
    if (!system) return;
    ReleaseVoice(*system, voice_);
    for (OneShot& shot : oneShots_) ReleaseVoice(*system, shot.voice);
}

void AudioSource::Pause() {
    AudioSystem* system = AudioSystem::Current();
    if (!system || paused_) return;
    paused_ = true;
    if (voice_ >= 0) system->voices().SetPaused(voice_, true);
    for (const OneShot& shot : oneShots_) {
        if (shot.voice >= 0) system->voices().SetPaused(shot.voice, true);
    }
}

void AudioSource::UnPause() {
    AudioSystem* system = AudioSystem::Current();
    if (!system || !paused_) return;
    paused_ = false;
    if (voice_ >= 0) system->voices().SetPaused(voice_, false);
    for (const OneShot& shot : oneShots_) {
        if (shot.voice >= 0) system->voices().SetPaused(shot.voice, false);
    }
}

bool AudioSource::isPlaying() const {
    const AudioSystem* system = AudioSystem::Current();
    // Asks the voice itself, so the answer turns false when the voice reports its end, even before
    // Refresh has released it.
    return system && voice_ >= 0 && !paused_ && !system->voices().Status(voice_).ended;
}

float AudioSource::time() const {
    AudioSystem* system = AudioSystem::Current();
    if (!system || voice_ < 0 || !clip_) return 0;
    const VoiceMixer::VoiceStatus status = system->voices().Status(voice_);
    if (status.ended) return 0;
    // Positions count frames at the clip's own rate, not the mixer's: frame 88200 of a 44100 Hz
    // clip is 2 seconds.
    return static_cast<float>(status.positionFrames / clip_->frequency());
}

void AudioSource::SetTime(float seconds) {
    AudioSystem* system = AudioSystem::Current();
    if (!system || voice_ < 0 || !clip_) return;
    // The reverse of time(): 2 seconds of a 44100 Hz clip seeks to frame 88200, and a negative
    // time to the start.
    system->voices().Seek(voice_, static_cast<double>(std::max(0.0f, seconds)) * clip_->frequency());
}

void AudioSource::Refresh(AudioSystem& system) {
    VoiceMixer& voices = system.voices();
    if (voice_ >= 0) {
        // The end is checked first so that new parameters go only to voices still in use.
        if (voices.Status(voice_).ended) {
            ReleaseVoice(system, voice_);
        } else {
            voices.Update(voice_, system.ParamsFor(*this, 1, loop));
        }
    }
    for (OneShot& shot : oneShots_) {
        if (shot.voice < 0) continue;
        if (voices.Status(shot.voice).ended) {
            ReleaseVoice(system, shot.voice);
        } else {
            voices.Update(shot.voice, system.ParamsFor(*this, shot.volumeScale, false));
        }
    }
}

}  // namespace engine
