/*
 * Checks the mixer by rendering blocks on the test's own thread and comparing samples, reported
 * positions and clip lifetimes with values worked out by hand. Calls such as Seek and Release only
 * queue work, which the next Render takes up, so the order of calls and renders in each test
 * matters. Maintain is the main thread's share: it passes on commands that did not fit the ring
 * and drops clips the mixer has finished with. The last test puts Render on a second thread, as an
 * audio device would.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/AudioTestClips.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/VoiceMixer.h"

using engine::VoiceMixer;
using Params = engine::VoiceMixer::VoiceParams;

namespace {

class VoiceMixerTest : public ::testing::Test {
protected:
    VoiceMixer mixer{48000};
    // Interleaved left and right, room for 48000 frames; a larger count passed to Render would
    // write past the end.
    std::vector<float> out = std::vector<float>(2 * 48000);

    // Renders `frames` frames and answers the last frame's left and right samples.
    std::pair<float, float> Render(int frames) {
        mixer.Render(out.data(), frames);
        // Frame n sits at 2n and 2n + 1, so 256 frames end at indices 510 and 511. `frames` must
        // be at least 1.
        return {out[static_cast<size_t>(2 * frames - 2)], out[static_cast<size_t>(2 * frames - 1)]};
    }
    int StartVoice(std::shared_ptr<engine::AudioClip> clip, Params params = {}) {
        const int voice = mixer.AcquireVoice();
        mixer.Start(voice, std::move(clip), params);
        return voice;
    }
    // Upward zero crossings of the left channel over `frames` frames.
    int Crossings(int frames) const {
        int count = 0;
        for (int i = 1; i < frames; ++i) {
            // A crossing between two blocks is not seen, which is one reason callers allow an
            // error of 1.
            if (out[static_cast<size_t>(2 * i - 2)] < 0 && out[static_cast<size_t>(2 * i)] >= 0) ++count;
        }
        return count;
    }
};

TEST_F(VoiceMixerTest, GainsAndNestedGroupsScaleTheMix) {
    StartVoice(audio_test::ConstantClip(0.8f, 1), {.gainLeft = 0.5f, .gainRight = 0.25f});
    auto [left, right] = Render(256);
    EXPECT_FLOAT_EQ(left, 0.4f);
    EXPECT_FLOAT_EQ(right, 0.2f);

    const int parent = mixer.CreateGroup(-1);
    const int child = mixer.CreateGroup(parent);
    // The gains multiply down the chain: 0.5 in the parent times 0.5 in the child leaves 0.25 of
    // the grouped voice.
    mixer.SetGroup(parent, 0.5f, 1);
    mixer.SetGroup(child, 0.5f, 1);
    StartVoice(audio_test::ConstantClip(1, 1), {.group = child});
    EXPECT_NEAR(Render(1).first, 0.4f + 0.25f, 1e-5f);  // no ramp in from full level on the first block
    std::tie(left, right) = Render(256);
    EXPECT_NEAR(left, 0.4f + 0.25f, 1e-5f);  // the ungrouped voice plus a quarter of the grouped one
    EXPECT_NEAR(right, 0.2f + 0.25f, 1e-5f);
}

TEST_F(VoiceMixerTest, DecibelsMapToGainsAndMinus80Silences) {
    EXPECT_FLOAT_EQ(engine::AudioMixerGroup::DecibelsToGain(0), 1);
    EXPECT_NEAR(engine::AudioMixerGroup::DecibelsToGain(-6.0206f), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::AudioMixerGroup::DecibelsToGain(-10), 0.3162f, 1e-4f);
    // The plain formula would give 0.0001 at -80 dB; the exact zero shows that the scale is cut
    // off there.
    EXPECT_EQ(engine::AudioMixerGroup::DecibelsToGain(-80), 0);
    EXPECT_EQ(engine::AudioMixerGroup::DecibelsToGain(-200), 0);
}

TEST_F(VoiceMixerTest, PitchChangesHowLongAClipLasts) {
    // 0.1 s at 48 kHz: 4800 frames of clip.
    for (auto [pitch, lastsFrames] : {std::pair{1.0f, 4800}, {2.0f, 2400}, {0.5f, 9600}}) {
        SCOPED_TRACE(pitch);
        VoiceMixer local(48000);
        std::vector<float> buffer(2 * 20000);
        const int voice = local.AcquireVoice();
        local.Start(voice, audio_test::ConstantClip(1, 0.1f), {.pitch = pitch});
        // Stops 10 frames short of the expected end, then goes 10 past it: at pitch 2 the voice
        // must be alive after 2390 frames and ended after 2410.
        local.Render(buffer.data(), lastsFrames - 10);
        EXPECT_FALSE(local.Status(voice).ended);
        local.Render(buffer.data(), 20);
        EXPECT_TRUE(local.Status(voice).ended);
    }
}

TEST_F(VoiceMixerTest, ResamplingFollowsPitchAndClipRate) {
    // A 1 kHz sine recorded at 24 kHz plays at 1 kHz on a 48 kHz output; pitch 1.5 makes it 1.5 kHz.
    const int voice = StartVoice(audio_test::SineClip(1000, 2, 24000));
    mixer.Render(out.data(), 4800);
    // 4800 frames are 0.1 s, so 1000 Hz gives 100 crossings and 1500 Hz gives 150. The 2 s clip is
    // long enough not to end in between.
    EXPECT_NEAR(Crossings(4800), 100, 1);
    mixer.Update(voice, {.pitch = 1.5f});
    mixer.Render(out.data(), 4800);
    EXPECT_NEAR(Crossings(4800), 150, 1);
}

TEST_F(VoiceMixerTest, LoopingWrapsWhilePauseHoldsAndSeekMoves) {
    const int voice = StartVoice(audio_test::ConstantClip(1, 0.1f), {.loop = true});
    // Three whole passes of the 4800-frame clip and 1200 frames of a fourth, so the position must
    // have wrapped to 1200.
    Render(4800 * 3 + 1200);
    EXPECT_FALSE(mixer.Status(voice).ended);
    EXPECT_NEAR(mixer.Status(voice).positionFrames, 1200, 1);

    mixer.SetPaused(voice, true);
    auto [left, right] = Render(2000);
    EXPECT_EQ(left, 0);
    EXPECT_NEAR(mixer.Status(voice).positionFrames, 1200, 1);
    mixer.SetPaused(voice, false);
    Render(100);
    EXPECT_NEAR(mixer.Status(voice).positionFrames, 1300, 1);

    // 4000 plus the 100 frames rendered below stays under 4800, so no wrap disturbs the check.
    mixer.Seek(voice, 4000);
    EXPECT_EQ(mixer.Status(voice).positionFrames, 4000);  // reported before the mixer takes it
    Render(100);
    EXPECT_NEAR(mixer.Status(voice).positionFrames, 4100, 1);
}

TEST_F(VoiceMixerTest, GainChangesRampOverOneBlockInsteadOfJumping) {
    const int voice = StartVoice(audio_test::ConstantClip(1, 1));
    // Lets the voice settle at full gain, so that the next block starts its ramp from 1.
    Render(512);
    mixer.Update(voice, {.gainLeft = 0, .gainRight = 0});
    Render(512);
    EXPECT_NEAR(out[0], 1, 0.01f);
    // Halfway through the 512-frame block the gain is 1 - 256/512 = 0.5.
    EXPECT_NEAR(out[2 * 256], 0.5f, 0.01f);
    EXPECT_NEAR(out[2 * 511], 0, 0.01f);
}

TEST_F(VoiceMixerTest, StereoClipsKeepTheirChannels) {
    std::vector<float> samples;
    // Different sizes and signs make swapped or blended channels show up.
    for (int i = 0; i < 1000; ++i) samples.insert(samples.end(), {0.5f, -0.25f});
    StartVoice(engine::AudioClip::Create("stereo", 2, 48000, samples));
    auto [left, right] = Render(500);
    EXPECT_FLOAT_EQ(left, 0.5f);
    EXPECT_FLOAT_EQ(right, -0.25f);
}

TEST_F(VoiceMixerTest, AReusedVoiceNeverShowsTheLastOwnersEnd) {
    const int voice = StartVoice(audio_test::ConstantClip(1, 0.01f));
    // The clip is only 480 frames long, so 1000 frames run well past its end.
    Render(1000);
    ASSERT_TRUE(mixer.Status(voice).ended);
    mixer.Release(voice);
    const int again = mixer.AcquireVoice();
    ASSERT_EQ(again, voice);
    mixer.Start(again, audio_test::ConstantClip(1, 1), {});
    // Asked before any Render, when the mixer has not yet touched the new clip; an end flag or
    // position left by the old one would show here.
    EXPECT_FALSE(mixer.Status(again).ended);
    EXPECT_EQ(mixer.Status(again).positionFrames, 0);
}

TEST_F(VoiceMixerTest, RunsOutOfVoicesCleanly) {
    for (int i = 0; i < VoiceMixer::kMaxVoices; ++i) ASSERT_GE(mixer.AcquireVoice(), 0);
    EXPECT_EQ(mixer.AcquireVoice(), -1);
    // With every other voice taken, 17 is the only number the next acquire can return.
    mixer.Release(17);
    EXPECT_EQ(mixer.AcquireVoice(), 17);
}

TEST_F(VoiceMixerTest, CommandsBeyondTheRingWaitInOrderInsteadOfBeingLost) {
    const int voice = StartVoice(audio_test::ConstantClip(1, 1));
    for (int i = 0; i < 10000; ++i) mixer.Seek(voice, i);  // more than the ring holds
    // The first Render empties the ring, Maintain moves the waiting seeks into it, and the second
    // Render applies them. The last seek is to 9999, and one rendered frame makes it 10000.
    Render(1);
    mixer.Maintain();
    Render(1);
    EXPECT_NEAR(mixer.Status(voice).positionFrames, 10000, 1);  // the last seek, then one frame
}

TEST_F(VoiceMixerTest, AClipLivesUntilTheMixerHasLetGoOfIt) {
    auto clip = audio_test::ConstantClip(1, 1);
    const std::weak_ptr<engine::AudioClip> watch = clip;
    // Moving the clip leaves the test with only the weak pointer, so the mixer's side alone keeps
    // the clip alive.
    const int voice = StartVoice(std::move(clip));
    Render(64);
    mixer.Release(voice);
    mixer.Maintain();
    EXPECT_FALSE(watch.expired());  // the stop has not reached the mixer yet
    Render(64);
    mixer.Maintain();
    EXPECT_TRUE(watch.expired());
}

TEST(VoiceMixerThreads, TheMainThreadPlaysAndStopsWhileTheDeviceThreadMixes) {
    VoiceMixer mixer(48000);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> block(2 * 480);
        while (!done.load()) mixer.Render(block.data(), 480);
    });
    auto clip = audio_test::SineClip(440, 0.05f, 48000);
    std::vector<int> playing;
    for (int round = 0; round < 2000; ++round) {
        if (const int voice = mixer.AcquireVoice(); voice >= 0) {
            // One clip is shared by all voices. Pitches run from 1 to 1.6, and every third round
            // loops, so those voices stop only through Release.
            mixer.Start(voice, clip,
                        {.pitch = 1 + static_cast<float>(round % 7) * 0.1f, .loop = round % 3 == 0});
            playing.push_back(voice);
        }
        // Releases the oldest voice once more than 40 are held, so stops and starts keep
        // overlapping with rendering.
        if (playing.size() > 40) {
            mixer.Release(playing.front());
            playing.erase(playing.begin());
        }
        for (int voice : playing) (void)mixer.Status(voice);
        mixer.Maintain();
    }
    for (int voice : playing) mixer.Release(voice);
    // Must be set before the join, since the device loop ends only when it sees the flag.
    done = true;
    device.join();
    EXPECT_EQ(mixer.voicesInUse(), 0);
}

}  // namespace
