// The voice mixer rendering one 10 ms block (480 frames at 48 kHz) with 32 voices playing: looping
// clips at different pitches (so every voice resamples), routed through a mixer group.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceMixer.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(int channels, int frequency) {
    const int frames = frequency * 2;
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.5f;
    return engine::AudioClip::Create("tone", channels, frequency, std::move(samples));
}

void BM_MixerBlock32Voices(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    engine::VoiceMixer mixer(48000);
    const int group = mixer.CreateGroup(-1);
    mixer.SetGroup(group, 0.7f, 1.0f);
    const auto clip = Tone(channels, 24000);
    for (int i = 0; i < 32; ++i) {
        const int voice = mixer.AcquireVoice();
        mixer.Start(voice, clip,
                    {.gainLeft = 0.3f,
                     .gainRight = 0.2f,
                     .pitch = 0.8f + 0.05f * static_cast<float>(i),
                     .loop = true,
                     .group = group});
    }
    std::vector<float> block(2 * 480);
    mixer.Render(block.data(), 480);  // takes the start commands
    for (auto _ : state) {
        mixer.Render(block.data(), 480);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 32 * 480);  // voice-frames; the block itself lasts 10 ms
}
BENCHMARK(BM_MixerBlock32Voices)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMicrosecond);

}  // namespace
