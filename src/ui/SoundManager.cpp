/*
 * Plays sounds in two ways: by SoundList number, through SourceList with tracked state and fades,
 * or directly on an AudioSource passed in, whose enabled flag serves as its on/off state. For
 * numbered sounds WantedFadeDirection is the shared signal: Fade sets it, PlaySound and StopSound
 * reset it, and a running fade gives up once it no longer matches. Until Awake has sized the
 * per-sound arrays, calls by number do nothing. The level of the mixes is handled apart from this,
 * from the saved setting and the temporary mute.
 */
#include "ui/SoundManager.h"

#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

using engine::AudioSource;

void SoundManager::Awake() {
    // The last sound manager created takes over.
    Instance = this;
    // These three arrays run parallel to SourceList and are sized once. Replacing a source at an
    // existing index keeps them matched; changing the order of the list would not.
    WantedFadeDirection.assign(SourceList.size(), Directions::None);
    WantSoundPlayed.assign(SourceList.size(), false);
    fades_.assign(SourceList.size(), {});
}

void SoundManager::Start() {
    // The saved setting holds from launch on, not only once something asks for it.
    UpdateSettings();
}

void SoundManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void SoundManager::Update() {
    // Slow motion lowers the pitch of everything on the main mix.
    if (MainAudioMixer) MainAudioMixer->SetFloat("MasterPitch", engine::Time::timeScale());
}

int SoundManager::IndexOf(SoundList sound) const {
    const int index = static_cast<int>(sound);
    if (index < 0 || index >= static_cast<int>(SourceList.size())) return -1;
    if (index >= static_cast<int>(WantedFadeDirection.size())) return -1;  // added after creation
    // An empty slot gives -1 like an out-of-range number, so callers need only one check before
    // using the index.
    return SourceList[index] ? index : -1;
}

AudioSource* SoundManager::SourceOf(SoundList sound) const {
    const int index = IndexOf(sound);
    return index < 0 ? nullptr : SourceList[index].get();
}

void SoundManager::PlaySound(SoundList RequestedSound, float Pitch, float Volume, bool Loop) {
    AudioSource* source = SourceOf(RequestedSound);
    if (!source) return;
    const int index = IndexOf(RequestedSound);
    WantedFadeDirection[index] = Directions::None;  // ends any fade on it
    WantSoundPlayed[index] = true;
    source->loop = Loop;
    source->pitch = Pitch;
    source->volume = Volume;
    source->Play();
    engine::Log::Debug(debugLogging, "SoundManager: playing sound {}", index);
}

void SoundManager::StopSound(SoundList RequestedSound) {
    AudioSource* source = SourceOf(RequestedSound);
    if (!source) return;
    const int index = IndexOf(RequestedSound);
    WantedFadeDirection[index] = Directions::None;
    source->Stop();
    WantSoundPlayed[index] = false;
}

void SoundManager::PauseSound(SoundList RequestedSound) {
    if (AudioSource* source = SourceOf(RequestedSound)) source->Pause();
}

void SoundManager::UnPauseSound(SoundList RequestedSound) {
    if (AudioSource* source = SourceOf(RequestedSound)) source->UnPause();
}

void SoundManager::AdjustSound(SoundList RequestedSound, float Pitch, float Volume) {
    AudioSource* source = SourceOf(RequestedSound);
    // This overload keeps the current loop setting.
    if (source) AdjustSound(RequestedSound, Pitch, Volume, source->loop);
}

void SoundManager::AdjustSound(SoundList RequestedSound, float Pitch, float Volume, bool Loop) {
    AudioSource* source = SourceOf(RequestedSound);
    if (!source) return;
    // A fade in progress is not ended here, so the volume and pitch set below last only until its
    // next step, which writes both.
    source->loop = Loop;
    source->pitch = Pitch;
    source->volume = Volume;
}

void SoundManager::FadeOutAudio(SoundList RequestedSound, bool StopWhenDone) {
    AudioSource* source = SourceOf(RequestedSound);
    if (!source || !source->isPlaying()) return;
    StartFade(IndexOf(RequestedSound), Directions::Out, StopWhenDone);
}

void SoundManager::FadeInAudio(SoundList RequestedSound, float Pitch, float /*Volume*/, bool Loop) {
    AudioSource* source = SourceOf(RequestedSound);
    if (!source) return;
    // A fade in always ends at full volume; a silent sound starts from nothing.
    if (!source->isPlaying()) PlaySound(RequestedSound, Pitch, 0, Loop);
    // Has to follow PlaySound, which resets the fade direction. A sound that is already playing is
    // not restarted and rises from its current volume.
    StartFade(IndexOf(RequestedSound), Directions::In, false);
}

SoundManager::Directions SoundManager::GetWantedFadeDirection(SoundList RequestedSound) const {
    const int index = IndexOf(RequestedSound);
    return index < 0 ? Directions::None : WantedFadeDirection[index];
}

void SoundManager::StartFade(int index, Directions direction, bool stopWhenDone) {
    // A newer fade of the same sound replaces the older one, so two fades never add up their steps.
    fades_[index].Stop();
    // Needed for a sound that was already playing, where FadeInAudio did not go through PlaySound.
    if (direction == Directions::In) WantSoundPlayed[index] = true;
    fades_[index] = StartSequence(Fade(index, direction, stopWhenDone));
}

engine::Sequence SoundManager::Fade(int index, Directions direction, bool stopWhenDone) {
    WantedFadeDirection[index] = direction;
    const engine::Handle<AudioSource> source = SourceList[index];
    const float step = direction == Directions::In ? FadeSpeed : -FadeSpeed;
    // The lambdas capture by reference across co_await. That works because parameters and locals
    // live in the coroutine's frame, which outlasts each suspension.
    auto unfinished = [&](float volume) { return direction == Directions::In ? volume < 1 : volume > 0; };
    // Anything else that touches the sound (a play, a stop, the opposite fade) changes the wanted
    // direction: from then on this fade leaves the sound alone.
    auto stillWanted = [&] { return source && WantedFadeDirection[index] == direction; };

    float volume = source ? source->volume : 0;
    while (stillWanted() && unfinished(volume)) {
        // Unscaled time keeps a fade moving at its normal rate in slow motion or with time
        // stopped. The clamp makes it end exactly on 0 or 1: from 0.03, a step of -0.05 gives 0,
        // not -0.02.
        volume = engine::Mathf::Clamp01(volume + step * engine::Time::unscaledDeltaTime());
        source->volume = volume;
        source->pitch = 1;
        co_await engine::NextFrame();
    }
    // The loop also ends when the source is gone or the fade was overruled. Going on would then
    // stop a sound that has just been started again, or wipe the direction of a newer fade.
    if (!stillWanted()) co_return;
    if (direction == Directions::Out && stopWhenDone) {
        // Without stopWhenDone the source keeps playing at volume 0, and WantSoundPlayed stays
        // true.
        StopSound(static_cast<SoundList>(index));
    }
    WantedFadeDirection[index] = Directions::None;
}

void SoundManager::PlaySound(AudioSource& Sound, float Pitch, float Volume, bool Loop) {
    Sound.SetEnabled(true);
    Sound.loop = Loop;
    Sound.pitch = Pitch;
    Sound.volume = Volume;
    Sound.Play();
}

void SoundManager::StopSound(AudioSource& Sound) {
    Sound.Stop();
    // Besides silencing the source, disabling it is what cancels a delayed play still waiting in
    // PlayDelayed.
    Sound.SetEnabled(false);
}

void SoundManager::PlaySoundDelayed(AudioSource& RequestedSound, float Pitch, float Volume, bool Loop,
                                    float Delay) {
    // Enabled before the wait, not after it, because PlayDelayed takes a disabled source as
    // cancelled. With a delay of 2 seconds, a StopSound after 1 second leaves the source disabled
    // and nothing plays.
    RequestedSound.SetEnabled(true);
    StartSequence(PlayDelayed(engine::Handle<AudioSource>(&RequestedSound), Pitch, Volume, Loop, Delay));
}

engine::Sequence SoundManager::PlayDelayed(engine::Handle<AudioSource> source, float pitch, float volume,
                                           bool loop, float delay) {
    co_await engine::Seconds(delay);
    // Stopped (and so disabled) in the meantime: the delayed play is off.
    if (source && source->enabled()) PlaySound(*source, pitch, volume, loop);
}

void SoundManager::SetMixVolume(engine::AudioMixer* mixer, float decibels) {
    if (mixer) mixer->SetFloat("MasterVolume", decibels);
}

float SoundManager::MainMixDecibels() {
    const SaveDataManager* save = SaveDataManager::Instance;
    // With no save data manager present, sound counts as switched on.
    const bool enabled = !save || save->PlayerSettings.SoundEnabled;
    return enabled ? 0.0f : SilentDecibels;
}

void SoundManager::TempMuteSound() {
    // Only the mixer levels change: sources keep playing unheard and the saved setting is
    // untouched, which is how TempUnmuteSound can work out the level to return to.
    SetMixVolume(MainAudioMixer, SilentDecibels);
    SetMixVolume(SportAudioMixer, SilentDecibels);
}

void SoundManager::TempUnmuteSound() {
    // A player who switched sound off keeps it off after a pause.
    SetMixVolume(MainAudioMixer, MainMixDecibels());
    SetMixVolume(SportAudioMixer, SportMixDecibels);
}

void SoundManager::UpdateSettings() {
    // Nothing here watches the setting, so this must be called again after SoundEnabled changes.
    // Called during a temporary mute with sound switched on, it makes the main mix audible again.
    SetMixVolume(MainAudioMixer, MainMixDecibels());
}
