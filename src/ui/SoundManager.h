// The game's named sounds: one audio source of the scene per SoundList value, played, paused, faded
// and muted by number. Two mixes carry everything: the main mix and the sport mix (vehicle sound).
#pragma once

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"

class SoundManager : public engine::Component {
public:
    // The number is the index into SourceList.
    enum class SoundList {
        Explosion1 = 0,
        Explosion2 = 1,
        MissileLaunch = 2,
        WaterSplash = 3,
        BulletFire = 4,
        SirenStinger = 5,
        SirenWail = 6,
        SirenYelp = 7,
        OutOfAmmoClick = 8,
        NotificationBeep = 9,
        MenuMusic = 10,
        NitroInitial = 11,
        WingOut = 12,
        WingIn = 13,
    };
    enum class Directions { In = 0, Out = 1, None = 2 };

    // Volume change of a fade, per second of real time: a full fade takes about 3.3 s.
    static constexpr float FadeSpeed = 0.3f;
    static constexpr float SilentDecibels = -80;
    // The sport mix sits this far below the main mix once the game is unmuted.
    static constexpr float SportMixDecibels = -10;

    // The last sound manager created.
    static inline SoundManager* Instance = nullptr;

    // ---- scene data
    // The main mix ("MasterVolume" in dB and "MasterPitch") and the sport mix ("MasterVolume").
    engine::AudioMixer* MainAudioMixer = nullptr;
    engine::AudioMixer* SportAudioMixer = nullptr;
    // One source per SoundList value, in enumeration order; an entry may be empty.
    std::vector<engine::Handle<engine::AudioSource>> SourceList;
    bool debugLogging = false;

    // ---- per source: the fade wanted now and whether the sound is meant to be playing
    std::vector<Directions> WantedFadeDirection;
    std::vector<bool> WantSoundPlayed;

    // ---- named sounds (a value without a source is ignored by every operation)
    void PlaySound(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
    void StopSound(SoundList RequestedSound);
    void PauseSound(SoundList RequestedSound);
    void UnPauseSound(SoundList RequestedSound);
    // Keeps the loop flag.
    void AdjustSound(SoundList RequestedSound, float Pitch, float Volume);
    void AdjustSound(SoundList RequestedSound, float Pitch, float Volume, bool Loop);

    // ---- fades (to silence, or always to full volume for a fade in)
    void FadeOutAudio(SoundList RequestedSound, bool StopWhenDone);
    void FadeInAudio(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
    Directions GetWantedFadeDirection(SoundList RequestedSound) const;

    // ---- sources given directly: enabled to play, disabled when stopped
    void PlaySound(engine::AudioSource& Sound, float Pitch, float Volume, bool Loop);
    void StopSound(engine::AudioSource& Sound);
    // Plays after Delay seconds of game time, if the source is still enabled then.
    void PlaySoundDelayed(engine::AudioSource& RequestedSound, float Pitch, float Volume, bool Loop,
                          float Delay);

    // ---- the whole mix
    // Silences both mixes while the game is paused.
    void TempMuteSound();
    // Gives the mixes back: the main mix at the sound setting's level, the sport mix 10 dB below.
    void TempUnmuteSound();
    // Applies the saved sound setting to the main mix.
    void UpdateSettings();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The source of a named sound, or nullptr when it has none.
    engine::AudioSource* SourceOf(SoundList sound) const;
    int IndexOf(SoundList sound) const;
    // The main mix's level that the saved sound setting asks for.
    static float MainMixDecibels();
    void StartFade(int index, Directions direction, bool stopWhenDone);
    engine::Sequence Fade(int index, Directions direction, bool stopWhenDone);
    engine::Sequence PlayDelayed(engine::Handle<engine::AudioSource> source, float pitch, float volume,
                                 bool loop, float delay);
    static void SetMixVolume(engine::AudioMixer* mixer, float decibels);

    std::vector<engine::SequenceHandle> fades_;
};
