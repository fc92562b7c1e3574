/*
 * Starts 32 sources of different kinds, lets the frame loop run for a second so that buffers reach
 * their working size, then checks that 120 more renders take nothing from the heap.
 */
#include <gtest/gtest.h>

#include "audio/AudioTestClips.h"
#include "audio/CountingAllocator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace {

TEST(AudioAllocation, TheFrameRefreshAndMixAllocateNothingOnceWarm) {
    engine::Log::SetQuiet(true);
    engine::Runtime runtime;
    engine::AudioSystem audio;
    engine::GameObject::Create("camera")->AddComponent<engine::AudioListener>();
    auto clip = audio_test::SineClip(220, 0.5f, 24000);
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 32; ++i) {
        auto* source = engine::GameObject::Create("source")->AddComponent<engine::AudioSource>();
        source->transform().SetPosition({static_cast<float>(i), 0, 5});
        // The remainders mix the cases: even sources are flat and go past the mixers, odd ones are
        // spatial and run through the sport mixer, and every third one plays out instead of
        // looping.
        source->spatialBlend = i % 2 ? 1.0f : 0.0f;
        source->loop = i % 3 != 0;
        source->SetOutputAudioMixerGroup(i % 2 ? &audio.sportMixer().masterGroup() : nullptr);
        source->SetClip(clip);
        source->Play();
        sources.push_back(source);
    }
    for (int frame = 0; frame < 60; ++frame) runtime.Frame(1.0f / 60);  // warm-up

    testing_support::AllocationScope scope;
    for (int frame = 0; frame < 120; ++frame) {
        // The offsets 0, 3 and 7 reach three different sources in each frame, and 120 frames go
        // round all 32 more than three times.
        sources[static_cast<size_t>(frame % 32)]->Play();  // restarts, as engine and skid sounds do
        sources[static_cast<size_t>((frame + 7) % 32)]->PlayOneShot(clip, 0.5f);
        sources[static_cast<size_t>((frame + 3) % 32)]->pitch = 1 + static_cast<float>(frame % 10) * 0.1f;
        audio.sportMixer().SetFloat("MasterVolume", frame % 2 ? -10.0f : 0.0f);
        audio.Render();
    }
    EXPECT_EQ(scope.count(), 0);
}

}  // namespace
