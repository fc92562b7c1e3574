// The playable bike with its rider on a flat street, riding a wide circle with a wheelie now and then:
// one whole runtime frame (inputs, fixed steps, the controller, the animator and IK, late updates) and
// one physics step on its own, with the heap allocations each makes once every wheel has touched the
// ground (its wheel-particle object is made then).
#include <benchmark/benchmark.h>

#include "audio/CountingAllocator.h"
#include "platform/engine/Log.h"
#include "vehicle/BikeWorld.h"

namespace {

using bike_test::BikeWorld;

struct Ride {
    BikeWorld world;
    int frame = 0;

    Ride() {
        engine::Log::SetQuiet(true);
        world.Street();
        world.SpawnBike();
        for (int i = 0; i < 240; ++i) Next();  // warm-up: up to speed, both wheels down, a slide
    }
    // A circle at part throttle, with a wheelie every few seconds.
    void Next() {
        ++frame;
        const bool wheelie = (frame / 120) % 3 == 2;
        world.Drive(frame < 120 ? 1.0f : 0.6f, 0.4f, wheelie ? 1.0f : 0.0f);
        world.Frame(bike_test::kFrame);
    }
};

void BM_BikeFrame(benchmark::State& state) {
    Ride ride;
    int allocations = 0;
    for (auto _ : state) {
        testing_support::AllocationScope scope;
        ride.Next();
        allocations += scope.count();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["mph"] = ride.world.Speed();
}
BENCHMARK(BM_BikeFrame)->Unit(benchmark::kMicrosecond);

// Frames of exactly one fixed step: FixedUpdate of the bike and its wheels, the physics step, contacts.
void BM_BikeFixedStep(benchmark::State& state) {
    Ride ride;
    int allocations = 0;
    for (auto _ : state) {
        testing_support::AllocationScope scope;
        ride.world.Frame(engine::Time::fixedDeltaTime());
        allocations += scope.count();
    }
    state.counters["allocs_per_step"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BikeFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
