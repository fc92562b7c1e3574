/*
 * Drives audio sources through a runtime and an audio system on the null device, and judges them
 * by what can be read back: the play position, the voices in use and the peak of the last mix.
 * Constant-level clips make that peak equal to the summed gains, so the expected levels are plain
 * arithmetic. A typical test changes a source, runs some frames and then reads. The play state and
 * position answer at once, but the peak needs a new frame, and a changed level needs two because
 * the first one ramps.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/AudioTestClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

using engine::AudioSource;
using engine::GameObject;
using engine::Vector3;

namespace {

// A runtime with the null audio device, a listener at the origin facing +z (right ear towards +x).
class AudioSourceTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the runtime and the audio system exist before the
    // listener is created. The sink gets this fixture as its context pointer and keeps every
    // message that is not Info.
    AudioSourceTest() {
        engine::Log::SetQuiet(true);
        engine::Log::SetCaptureSink(
            [](engine::Log::Level level, std::string_view message, void* self) {
                if (level != engine::Log::Level::Info)
                    static_cast<AudioSourceTest*>(self)->warnings.emplace_back(message);
            },
            this);
        listener = GameObject::Create("camera")->AddComponent<engine::AudioListener>();
    }
    // The sink holds a pointer to this fixture, so it is removed before the members go; a message
    // logged during their teardown would otherwise be appended to a dying `warnings`.
    ~AudioSourceTest() override { engine::Log::SetCaptureSink(nullptr, nullptr); }

    AudioSource* MakeSource(std::shared_ptr<engine::AudioClip> clip, Vector3 position = {}) {
        auto* source = GameObject::Create("source")->AddComponent<AudioSource>();
        source->transform().SetPosition(position);
        source->SetClip(std::move(clip));
        return source;
    }
    // With the default step of 0.1 s, the count reads as tenths of a second: Frames(5) is half a
    // second.
    void Frames(int count, float seconds = 0.1f) {
        for (int i = 0; i < count; ++i) runtime.Frame(seconds);
    }
    // Covers the last mix only, so run a frame after a change before reading it. The cast holds
    // only while the audio system runs on the null device.
    engine::NullAudioDevice::Peak Peak() {
        return static_cast<engine::NullAudioDevice&>(audio.device()).lastPeak();
    }

    // Declared before the audio system, so it is built first and destroyed last.
    engine::Runtime runtime;
    engine::AudioSystem audio;
    engine::AudioListener* listener = nullptr;
    std::vector<std::string> warnings;
};

TEST_F(AudioSourceTest, IsPlayingTurnsFalseWhenTheClipHasPlayedOut) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.5f, 0.5f));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(2);
    EXPECT_NEAR(source->time(), 0.2f, 0.001f);
    Frames(2);
    EXPECT_TRUE(source->isPlaying());
    // The fifth frame brings the position from 0.4 s to the clip's full 0.5 s, which ends it and
    // puts the time back to 0.
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    Frames(1);
    EXPECT_EQ(audio.voices().voicesInUse(), 0);  // the next refresh returned the voice to the pool

    source->loop = true;
    source->Play();
    Frames(12);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 0.001f);  // 1.2 s into a 0.5 s loop
}

TEST_F(AudioSourceTest, ALongFrameIsSkippedThroughWithoutLosingTime) {
    AudioSource* once = MakeSource(audio_test::ConstantClip(0.5f, 30));
    AudioSource* looping = MakeSource(audio_test::ConstantClip(0.25f, 4));
    looping->loop = true;
    once->Play();
    looping->Play();
    // One frame of 29.5 s: the looping clip makes seven passes of 4 s, 28 s in all, and stands at
    // 1.5 s. The peak is the sum of both levels, 0.5 + 0.25.
    Frames(1, 29.5f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 29.5f, 0.001f);
    EXPECT_NEAR(looping->time(), 1.5f, 0.001f);
    EXPECT_FLOAT_EQ(Peak().left, 0.75f);  // the frame's last second was mixed
    // Reaches 30.5 s, past the end of the 30 s clip.
    Frames(1, 1);
    EXPECT_FALSE(once->isPlaying());
}

// Does without the fixture, whose audio system would already be there when the source and the
// listener are made.
TEST(AudioSystemStart, SourcesAndListenersMadeBeforeTheAudioSystemJoinIt) {
    engine::Log::SetQuiet(true);
    engine::Runtime runtime;
    GameObject::Create("camera")->AddComponent<engine::AudioListener>();
    auto* source = GameObject::Create("horn")->AddComponent<AudioSource>();
    source->transform().SetPosition({0, 0, 10});
    source->spatialBlend = 1;
    source->SetClip(audio_test::ConstantClip(1, 0.2f));

    engine::AudioSystem audio;
    source->Play();
    runtime.Frame(0.1f);
    // A clip of level 1 heard at 0.1 from 10 units away shows that the source's position and the
    // listener both reached the new system.
    EXPECT_NEAR(static_cast<engine::NullAudioDevice&>(audio.device()).lastPeak().left, 0.1f, 1e-4f);
    // The first of these frames ends the 0.2 s clip, the second gives its voice back to the pool.
    runtime.Frame(0.1f);
    runtime.Frame(0.1f);
    EXPECT_EQ(audio.voices().voicesInUse(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceStopAndPlayStartOver) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.5f, 1));
    source->Play();
    Frames(3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    Frames(5);
    EXPECT_EQ(Peak().left, 0);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // Paused at 0.3 s, the source gained nothing over the five silent frames, so two more bring it
    // to 0.5 s.
    Frames(2);
    EXPECT_NEAR(source->time(), 0.5f, 0.001f);

    source->Play();
    EXPECT_EQ(source->time(), 0);
    Frames(1);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    // Stop changes the state and position at once, but the peak still belongs to the earlier mix
    // until a frame has run.
    Frames(1);
    EXPECT_EQ(Peak().left, 0);
}

TEST_F(AudioSourceTest, SwappingTheClipStopsItButSettingTheSameOneDoesNot) {
    auto first = audio_test::ConstantClip(0.5f, 1);
    AudioSource* source = MakeSource(first);
    source->Play();
    Frames(1);
    source->SetClip(first);
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(audio_test::ConstantClip(0.25f, 1));
    EXPECT_FALSE(source->isPlaying());
    // The new clip does not start by itself. The peak of 0.25 then proves that it is the one
    // heard, as the first clip would give 0.5.
    source->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(Peak().left, 0.25f);
}

TEST_F(AudioSourceTest, VolumePitchAndMuteShapeTheMix) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.8f, 10));
    source->loop = true;
    source->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(Peak().left, 0.8f);
    source->volume = 0.5f;
    Frames(2);  // the first frame ramps to the new level
    EXPECT_FLOAT_EQ(Peak().left, 0.4f);
    source->mute = true;
    Frames(2);
    EXPECT_EQ(Peak().left, 0);

    source->mute = false;
    source->pitch = 2;
    // Only the difference is checked, so the earlier frames do not matter: at pitch 2 a frame of
    // 0.1 s moves the clip by 0.2 s.
    const float before = source->time();
    Frames(1);
    EXPECT_NEAR(source->time() - before, 0.2f, 0.001f);
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlayAndDisablingStopsIt) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.5f, 1));
    source->SetEnabled(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    // Play reports its refusal as a warning. The search looks through all captured lines because
    // others may have come before it.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
        return line.find("disabled") != std::string::npos;
    }));

    source->SetEnabled(true);
    source->Play();
    // Deactivating the object has to stop the source just as disabling the component does. The
    // voice is free without a frame in between, unlike after a clip that plays out.
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio.voices().voicesInUse(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    AudioSource* source = nullptr;
    {
        engine::Runtime::AwakeBatch batch;  // the clip is in place before the source wakes, as scene data
        source = MakeSource(audio_test::ConstantClip(0.5f, 1));
    }
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    // Disabling stops the source first, so a false result at the end means that enabling did not
    // start it again.
    source->playOnAwake = false;
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndStopWithIt) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.25f, 1));
    source->Play();
    source->PlayOneShot(audio_test::ConstantClip(0.5f, 0.3f), 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(Peak().left, 0.5f);  // 0.25 + 0.5 × 0.5
    // Four frames make 0.4 s, past the one-shot's 0.3 s but well inside the clip's 1 s.
    Frames(3);
    EXPECT_FLOAT_EQ(Peak().left, 0.25f);  // the one-shot is over, the clip plays on
    EXPECT_TRUE(source->isPlaying());

    // Lasts a full second, so it would still be heard in the next frame if Stop reached only the
    // main clip.
    source->PlayOneShot(audio_test::ConstantClip(0.5f, 1));
    source->Stop();
    Frames(1);
    EXPECT_EQ(Peak().left, 0);

    source->PlayOneShot(nullptr);
    EXPECT_FALSE(warnings.empty());
}

TEST_F(AudioSourceTest, MixerParametersSetGroupVolumeAndPitch) {
    AudioSource* sport = MakeSource(audio_test::ConstantClip(0.5f, 1));
    sport->SetOutputAudioMixerGroup(&audio.sportMixer().masterGroup());
    AudioSource* direct = MakeSource(audio_test::ConstantClip(0.25f, 1), {});
    // This leaves the right peak to the sport source alone, so the right side shows the sport
    // mixer's gain and the left side shows whether the direct source is untouched.
    direct->panStereo = -1;  // the direct source only on the left, the sport one on both sides
    sport->Play();
    direct->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(Peak().right, 0.5f);

    // The parameter is in decibels. As a plain gain -80 dB would leave 0.0001 of the level, but
    // the test wants exact silence at this setting.
    ASSERT_TRUE(audio.sportMixer().SetFloat("MasterVolume", -80));
    Frames(2);
    EXPECT_EQ(Peak().right, 0);
    EXPECT_FLOAT_EQ(Peak().left, 0.25f);  // past every mixer
    float value = 0;
    ASSERT_TRUE(audio.sportMixer().GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -80);

    audio.sportMixer().SetFloat("MasterVolume", -10);
    Frames(2);
    // -10 dB is a gain of 10^(-10/20) = 0.31623.
    EXPECT_NEAR(Peak().right, 0.5f * 0.31623f, 1e-4f);

    EXPECT_FALSE(audio.mainMixer().SetFloat("NoSuchParameter", 1));
    EXPECT_EQ(audio.FindMixer("sport"), &audio.sportMixer());
}

TEST_F(AudioSourceTest, MasterPitchSpeedsUpEverythingOnItsMixer) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.5f, 1));
    source->SetOutputAudioMixerGroup(&audio.mainMixer().masterGroup());
    audio.mainMixer().SetFloat("MasterPitch", 2);
    source->Play();
    // At double pitch four frames play 0.8 s of the clip, and the fifth reaches its end at 1 s.
    Frames(4);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());  // a 1 s clip over in 0.5 s
}

TEST_F(AudioSourceTest, DistanceAttenuatesAndDirectionPansA3DSource) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(1, 10), {0, 0, 10});
    source->spatialBlend = 1;
    source->minDistance = 1;
    source->Play();
    Frames(1);
    EXPECT_NEAR(Peak().left, 0.1f, 1e-4f);  // logarithmic: min / distance
    EXPECT_NEAR(Peak().right, 0.1f, 1e-4f);

    source->spatialBlend = 0;
    Frames(2);
    EXPECT_FLOAT_EQ(Peak().left, 1);  // heard as-is

    source->spatialBlend = 1;
    source->transform().SetPosition({2, 0, 0});  // to the right
    // With the minimum distance equal to the actual one there is no attenuation, so the two peaks
    // show the panning alone.
    source->minDistance = 2;
    Frames(2);
    EXPECT_NEAR(Peak().right, 1, 1e-4f);
    EXPECT_NEAR(Peak().left, 0, 1e-4f);

    listener->transform().SetEulerAngles({0, 180, 0});  // turned round: the source is now on the left
    Frames(2);
    EXPECT_NEAR(Peak().left, 1, 1e-4f);
    EXPECT_NEAR(Peak().right, 0, 1e-4f);
}

TEST(AudioSpatial, DistanceAttenuationCurves) {
    using engine::AudioRolloffMode;
    using engine::AudioSpatial::DistanceAttenuation;
    struct Case {
        float distance, min, max;
        AudioRolloffMode mode;
        float expected;
    };
    // Logarithmic gain is min / distance, held at 1 inside the minimum: 1 / 4 = 0.25, and at 1000
    // it stays at 2 / 40 = 0.05. Linear gain is (max - distance) / (max - min): (20 - 10) / 20 =
    // 0.5. The last case would give 0 by that formula, but a distance inside the minimum has to
    // count first and gives 1.
    for (const Case& c :
         {Case{0.5f, 1, 500, AudioRolloffMode::Logarithmic, 1},
          Case{4, 1, 500, AudioRolloffMode::Logarithmic, 0.25f},
          Case{1000, 2, 40, AudioRolloffMode::Logarithmic, 0.05f},  // flat past the maximum
          Case{0, 0, 20, AudioRolloffMode::Linear, 1}, Case{10, 0, 20, AudioRolloffMode::Linear, 0.5f},
          Case{30, 0, 20, AudioRolloffMode::Linear, 0},
          Case{5, 10, 5, AudioRolloffMode::Linear, 1}}) {  // maximum below minimum
        EXPECT_NEAR(DistanceAttenuation(c.distance, c.min, c.max, c.mode), c.expected, 1e-5f)
            << "distance " << c.distance << " min " << c.min << " max " << c.max;
    }
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceFreesItsVoices) {
    AudioSource* source = MakeSource(audio_test::ConstantClip(0.5f, 1));
    source->Play();
    source->PlayOneShot(audio_test::ConstantClip(0.5f, 1));
    // One voice for the clip and one for the one-shot, which is why both must be released below.
    EXPECT_EQ(audio.voices().voicesInUse(), 2);
    engine::Destroy(&source->gameObject());
    Frames(1);
    EXPECT_EQ(audio.voices().voicesInUse(), 0);
    EXPECT_EQ(Peak().left, 0);
}

}  // namespace
