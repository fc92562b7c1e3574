// The traffic of the first city around a rider following its lanes: one traffic frame (the runtime's
// lane work with its physics synchronisation) for a pool of 50 and of 500, in the bands the distance
// to the rider gives and with the whole pool forced into one band, and the whole runtime frame
// (physics step with the city's colliders included), with the heap allocations of each frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "audio/CountingAllocator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "traffic/TrafficCity.h"

namespace {

constexpr float FrameTime = 1.0f / 60;

// The runtime with its frame and physics-step hooks timed.
class TimedTraffic : public TrafficLaneManagerRuntime {
public:
    double seconds = 0;

protected:
    void Update() override {
        Timed([this] { TrafficLaneManagerRuntime::Update(); });
    }
    void FixedUpdate() override {
        Timed([this] { TrafficLaneManagerRuntime::FixedUpdate(); });
    }

private:
    template <typename Work>
    void Timed(Work work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// band -1: the distances decide; 0..4: every car in that band.
void ForceBand(TrafficLaneManagerRuntime& traffic, int band) {
    if (band < 0) return;
    const float near = 0, far = 1e6f;
    traffic.calcMode0Distance = band > 0 ? near : far;
    traffic.calcMode1Distance = band > 1 ? near : far;
    traffic.calcMode2Distance = band > 2 ? near : far;
    traffic.recycleDistance = band > 3 ? near : far;
    traffic.UpdateCalcModeDistanceCache();
}

void RunTraffic(benchmark::State& state, bool wholeFrame) {
    engine::Log::SetQuiet(true);
    engine::Random::InitState(3);
    engine::Runtime runtime;
    traffic_test::TrafficCity world;
    std::string error;
    if (!world.Build<TimedTraffic>(static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TrafficLaneManagerRuntime& traffic = *world.traffic;
    // Many cars on few roads: let a road take as many as the pool needs.
    traffic.maxVehiclesToSpawnOnSingleRoad = 1000;
    runtime.Frame(FrameTime);
    world.Start(10);
    while (!traffic.isVehiclePoolReady) {
        world.Ride(FrameTime);
        runtime.Frame(FrameTime);
    }
    ForceBand(traffic, static_cast<int>(state.range(1)));
    for (int i = 0; i < 120; ++i) {  // warm-up: bands applied, recycling settled
        world.Ride(FrameTime);
        runtime.Frame(FrameTime);
    }
    auto& timed = static_cast<TimedTraffic&>(traffic);
    int allocations = 0;
    for (auto _ : state) {
        world.Ride(FrameTime);
        timed.seconds = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            testing_support::AllocationScope scope;
            runtime.Frame(FrameTime);
            allocations += scope.count();
        }
        const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wholeFrame ? frame : timed.seconds);
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["vehicles"] = traffic.vehicleObjectsCount;
    for (int mode = 0; mode <= 4; ++mode) {
        const int counts[] = {traffic.calcMode0Count, traffic.calcMode1Count, traffic.calcMode2Count,
                              traffic.calcMode3Count, traffic.calcMode4Count};
        state.counters["mode" + std::to_string(mode)] = counts[mode];
    }
}

void BM_TrafficUpdate(benchmark::State& state) {
    RunTraffic(state, false);
}
void BM_TrafficWholeFrame(benchmark::State& state) {
    RunTraffic(state, true);
}

// {pool, band}
BENCHMARK(BM_TrafficUpdate)
    ->Args({50, -1})
    ->Args({500, -1})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({50, 2})
    ->Args({50, 3})
    ->Args({50, 4})
    ->Args({500, 0})
    ->Args({500, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficWholeFrame)
    ->Args({50, -1})
    ->Args({500, -1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
