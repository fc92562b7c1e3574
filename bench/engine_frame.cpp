// One frame of the runtime with 1,000 active components and 1,000 waiting timed sequences.
#include <benchmark/benchmark.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

// Suspends once and won't resume within a run: at 1/60 s a frame, 1e9 s takes about 6e10 frames,
// so the number of waiting sequences stays constant while timing.
engine::Sequence WaitLong() {
    co_await engine::Seconds(1e9f);
}

void BM_FrameWithComponentsAndSequences(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Runtime runtime;
    const int count = static_cast<int>(state.range(0));
    // Each object carries one component and one sequence, so the argument sets both loads
    // together.
    for (int i = 0; i < count; ++i) {
        auto* spinner = engine::GameObject::Create("spinner")->AddComponent<Spinner>();
        spinner->StartSequence(WaitLong());
    }
    runtime.Frame(1.0f / 60);  // warm-up: Start calls, list sorting
    for (auto _ : state) {
        runtime.Frame(1.0f / 60);
    }
    // An item is one whole frame, whatever the component count.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithComponentsAndSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
