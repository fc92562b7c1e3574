// Audio sources: a component that plays a clip, and one-shot clips on top of it, at its object's place
// in the world. The settings are plain fields read whenever the mix is refreshed (at play and once per
// frame). Sources play through the current audio system; without one they stay silent.
#pragma once

#include <array>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSpatial.h"
#include "platform/engine/Component.h"

namespace engine {

class AudioMixerGroup;
class AudioSystem;

class AudioSource : public Component {
public:
    static constexpr int kMaxOneShots = 8;  // a further one-shot replaces the oldest still playing
    static constexpr float kMaxPitch = 10;

    AudioSource();
    ~AudioSource() override;

    // ---- settings
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate 0..kMaxPitch, by resampling: speed and pitch change together
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // plays the clip each time the source becomes enabled
    float panStereo = 0;      // -1 left .. 1 right, for the 2D part
    float spatialBlend = 0;   // 0: heard as-is (2D), 1: placed in the world (3D)
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

    // ---- clip and output
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A different clip stops what the source is playing (its one-shots go on).
    void SetClip(std::shared_ptr<const AudioClip> clip);
    AudioMixerGroup* outputAudioMixerGroup() const { return output_; }
    // Null sends the source straight to the output, past every mixer.
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { output_ = group; }

    // ---- playback. A disabled source (or one on an inactive object) refuses to play, with a warning.
    // Plays the clip from its start, restarting it if it was playing or paused.
    void Play();
    // Stops the clip and every one-shot; the time returns to 0.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever the source is playing, at volume × volumeScale; never loops.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);

    // The clip (not a one-shot) is playing: false once it ran to its end, while paused and after Stop.
    bool isPlaying() const;
    // The clip's play position in seconds; 0 when it is not playing or paused.
    float time() const;
    // Moves a playing or paused clip to `seconds` (clamped to its length).
    void SetTime(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    struct OneShot {
        int voice = -1;
        float volumeScale = 1;
    };

    bool CanPlay(const char* what) const;
    AudioSpatial::Placement placement() const;
    // Per frame: frees voices that ran out and sends the current gains.
    void Refresh(AudioSystem& system);
    void ReleaseVoice(AudioSystem& system, int& voice);
    // The audio system is going away: forget its voices and groups.
    void Detach();

    std::shared_ptr<const AudioClip> clip_;
    AudioMixerGroup* output_ = nullptr;
    int voice_ = -1;
    bool paused_ = false;
    std::array<OneShot, kMaxOneShots> oneShots_{};
    int nextOneShot_ = 0;
    int registryIndex_ = -1;  // place in the audio system's list of enabled sources
};

}  // namespace engine
