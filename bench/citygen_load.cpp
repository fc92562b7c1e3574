// Loading one baked city at run time: reading, checking and decoding its file (target: at most
// 200 ms). The larger of the two cities is measured.
#include <benchmark/benchmark.h>

#include <string>

#include "world/CityMapLoader.h"

static void LoadOneCity(benchmark::State& state) {
    for (auto _ : state) {
        CityMap city;
        std::string error;
        if (!CityMapLoader::Load(1, city, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(city);
    }
}
BENCHMARK(LoadOneCity)->Unit(benchmark::kMillisecond);
