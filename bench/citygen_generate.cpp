// Generating both cities, as the build does (target: at most 5 s).
#include <benchmark/benchmark.h>

#include "CityGenerator.h"

static void GenerateBothCities(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CityMap> cities = citygen::CityGenerator::GenerateAll();
        benchmark::DoNotOptimize(cities);
    }
}
BENCHMARK(GenerateBothCities)->Unit(benchmark::kMillisecond);
