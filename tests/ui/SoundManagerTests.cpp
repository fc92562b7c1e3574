// Named sounds: fades and what interrupts them, sounds without a source, the two mixes' levels when
// muting and unmuting, the sound setting, and the pitch that follows the time scale.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/SaveDataManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "ui/SoundManager.h"

using engine::GameObject;
using Sound = SoundManager::SoundList;
using Direction = SoundManager::Directions;

namespace {

constexpr float kFrame = 0.1f;

class SoundTest : public ::testing::Test {
protected:
    SoundTest() {
        const std::vector<float> samples(48000 * 20, 0.5f);
        clip = engine::AudioClip::Create("tone", 1, 48000, samples);
        engine::Runtime::AwakeBatch batch;
        sound = GameObject::Create("sound manager")->AddComponent<SoundManager>();
        sound->MainAudioMixer = &audio.mainMixer();
        sound->SportAudioMixer = &audio.sportMixer();
        sound->SourceList.resize(14);  // every SoundList value; only two of them have a source
        music = AddSource(Sound::MenuMusic);
        beep = AddSource(Sound::NotificationBeep);
    }

    engine::AudioSource* AddSource(Sound which) {
        auto* source = GameObject::Create("source")->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->SetClip(clip);
        source->SetOutputAudioMixerGroup(&audio.mainMixer().masterGroup());
        sound->SourceList[static_cast<size_t>(which)] = source;
        return source;
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) runtime.Frame(kFrame);
    }
    static float Level(engine::AudioMixer& mixer, const char* parameter) {
        float value = 0;
        EXPECT_TRUE(mixer.GetFloat(parameter, value));
        return value;
    }

    engine::Runtime runtime;
    engine::AudioSystem audio;
    std::shared_ptr<engine::AudioClip> clip;
    SoundManager* sound = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* beep = nullptr;
};

TEST_F(SoundTest, FadeOutTakesAboutThreeSecondsAndMayStopTheSound) {
    sound->PlaySound(Sound::MenuMusic, 1.2f, 1, true);
    Run(kFrame);
    sound->FadeOutAudio(Sound::MenuMusic, true);
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::MenuMusic), Direction::Out);
    Run(1);
    EXPECT_NEAR(music->volume, 0.67f, 0.02f);
    EXPECT_EQ(music->pitch, 1.0f) << "a fade applies pitch 1";
    Run(2.5f);
    EXPECT_EQ(music->volume, 0);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::MenuMusic), Direction::None);
    EXPECT_FALSE(sound->WantSoundPlayed[static_cast<size_t>(Sound::MenuMusic)]);
}

TEST_F(SoundTest, PlayingDuringAFadeCancelsIt) {
    sound->PlaySound(Sound::MenuMusic, 1, 1, true);
    Run(kFrame);
    sound->FadeOutAudio(Sound::MenuMusic, true);
    Run(1);
    sound->PlaySound(Sound::MenuMusic, 1, 0.8f, true);
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::MenuMusic), Direction::None);
    Run(4);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundTest, FadeInStartsASilentSoundAndAlwaysEndsAtFullVolume) {
    Run(kFrame);
    sound->FadeOutAudio(Sound::MenuMusic, true);
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::MenuMusic), Direction::None)
        << "not playing: nothing to fade";

    sound->FadeInAudio(Sound::MenuMusic, 1, 0.5f, true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(music->volume, 0.05f);
    EXPECT_TRUE(music->loop);
    Run(3.5f);
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::MenuMusic), Direction::None);
}

TEST_F(SoundTest, OppositeFadeTakesOverAndASecondFadeDoesNotDoubleTheSpeed) {
    Run(kFrame);
    sound->FadeInAudio(Sound::MenuMusic, 1, 1, true);
    Run(1);
    const float peak = music->volume;
    sound->FadeOutAudio(Sound::MenuMusic, false);
    Run(0.5f);
    EXPECT_LT(music->volume, peak);
    EXPECT_NEAR(music->volume, peak - 0.18f, 0.04f);

    sound->PlaySound(Sound::MenuMusic, 1, 1, true);
    Run(kFrame);
    sound->FadeOutAudio(Sound::MenuMusic, false);
    sound->FadeOutAudio(Sound::MenuMusic, false);
    Run(1);
    EXPECT_NEAR(music->volume, 0.64f, 0.04f);
    Run(3);
    EXPECT_EQ(music->volume, 0);
    EXPECT_TRUE(music->isPlaying()) << "without StopWhenDone the sound goes on, silent";
}

TEST_F(SoundTest, SoundWithoutSourceIsIgnored) {
    sound->PlaySound(Sound::Explosion1, 1, 1, false);
    sound->FadeInAudio(Sound::Explosion1, 1, 1, false);
    sound->FadeOutAudio(Sound::WingIn, true);
    sound->AdjustSound(Sound::SirenWail, 2, 2);
    sound->PauseSound(Sound::SirenWail);
    sound->StopSound(Sound::SirenWail);
    EXPECT_EQ(sound->GetWantedFadeDirection(Sound::Explosion1), Direction::None);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(beep->isPlaying());
}

TEST_F(SoundTest, PauseAdjustAndStop) {
    sound->PlaySound(Sound::NotificationBeep, 1, 1, true);
    sound->AdjustSound(Sound::NotificationBeep, 0.5f, 0.25f);
    EXPECT_EQ(beep->pitch, 0.5f);
    EXPECT_EQ(beep->volume, 0.25f);
    EXPECT_TRUE(beep->loop) << "adjusting without a loop flag keeps the one playing";
    sound->AdjustSound(Sound::NotificationBeep, 0.5f, 0.25f, false);
    EXPECT_FALSE(beep->loop);
    sound->PauseSound(Sound::NotificationBeep);
    EXPECT_FALSE(beep->isPlaying());
    sound->UnPauseSound(Sound::NotificationBeep);
    EXPECT_TRUE(beep->isPlaying());
    sound->StopSound(Sound::NotificationBeep);
    EXPECT_FALSE(beep->isPlaying());
}

TEST_F(SoundTest, MuteAndUnmuteLeaveTheSportMixTenDecibelsBelow) {
    sound->TempMuteSound();
    EXPECT_EQ(Level(audio.mainMixer(), "MasterVolume"), -80);
    EXPECT_EQ(Level(audio.sportMixer(), "MasterVolume"), -80);
    sound->TempUnmuteSound();
    EXPECT_EQ(Level(audio.mainMixer(), "MasterVolume"), 0);
    EXPECT_EQ(Level(audio.sportMixer(), "MasterVolume"), -10);
}

TEST_F(SoundTest, SoundSettingOffSilencesTheMainMixAndSurvivesAPause) {
    GameObject* saveObject = GameObject::Create("save data");
    saveObject->SetActive(false);  // the record alone, without loading the store
    SaveDataManager::Instance = saveObject->AddComponent<SaveDataManager>();
    SaveDataManager::Instance->PlayerSettings.SoundEnabled = false;
    sound->UpdateSettings();
    EXPECT_EQ(Level(audio.mainMixer(), "MasterVolume"), -80);
    sound->TempMuteSound();
    sound->TempUnmuteSound();
    EXPECT_EQ(Level(audio.mainMixer(), "MasterVolume"), -80);
    EXPECT_EQ(Level(audio.sportMixer(), "MasterVolume"), -10);
    SaveDataManager::Instance->PlayerSettings.SoundEnabled = true;
    sound->UpdateSettings();
    EXPECT_EQ(Level(audio.mainMixer(), "MasterVolume"), 0);
    SaveDataManager::Instance = nullptr;
}

TEST_F(SoundTest, MainMixPitchFollowsTheTimeScale) {
    engine::Time::SetTimeScale(0.5f);
    Run(kFrame);
    EXPECT_FLOAT_EQ(Level(audio.mainMixer(), "MasterPitch"), 0.5f);
    engine::Time::SetTimeScale(1);
    Run(kFrame);
    EXPECT_FLOAT_EQ(Level(audio.mainMixer(), "MasterPitch"), 1);
}

TEST_F(SoundTest, DelayedPlayWaitsGameTimeAndIsOffOnceStopped) {
    sound->PlaySoundDelayed(*beep, 1, 1, false, 1);
    Run(0.5f);
    EXPECT_FALSE(beep->isPlaying());
    Run(0.6f);
    EXPECT_TRUE(beep->isPlaying());

    sound->StopSound(*beep);
    EXPECT_FALSE(beep->enabled());
    sound->PlaySoundDelayed(*beep, 1, 1, false, 1);
    sound->StopSound(*beep);
    Run(1.5f);
    EXPECT_FALSE(beep->isPlaying());
}

}  // namespace
