// The preference store's hot paths: a committed Set and a Get of one key (target: median at most
// 20 us for a Set), and storing a save-record-sized text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace {

// A scratch store in a directory of its own, so a benchmark measures real file writes without
// touching other preferences. Each benchmark function builds its own fixture outside the timed
// loop.
class StoreFixture {
public:
    StoreFixture() {
        engine::Log::SetQuiet(true);
        // The process id keeps two runs on one machine from sharing, or deleting, each other's
        // database.
        dir_ = std::filesystem::temp_directory_path() / fmt::format("drivora-bench-prefs-{}", getpid());
        std::filesystem::create_directories(dir_);
        store_ = engine::PreferenceStore::Open((dir_ / "prefs.sqlite").string());
    }
    ~StoreFixture() {
        // The store goes first: its database file lies in the directory removed on the next line.
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    engine::PreferenceStore& store() { return *store_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::PreferenceStore> store_;
};

void BM_PreferenceSetInt(benchmark::State& state) {
    StoreFixture fixture;
    int32_t value = 0;
    for (auto _ : state) {
        // The value changes on every pass, so no Set repeats the number already stored.
        if (!fixture.store().SetInt("CameraAngle", ++value)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PreferenceSetInt)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PreferenceGetInt(benchmark::State& state) {
    StoreFixture fixture;
    fixture.store().SetInt("CameraAngle", 3);
    for (auto _ : state) benchmark::DoNotOptimize(fixture.store().GetInt("CameraAngle"));
}
BENCHMARK(BM_PreferenceGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PreferenceSetRecordText(benchmark::State& state) {
    StoreFixture fixture;
    std::string text(6094, 'a');
    for (auto _ : state) {
        // One character is bumped per pass, so the text differs from the one stored before; the
        // remainder keeps the index inside the text.
        ++text[state.iterations() % text.size()];
        if (!fixture.store().SetString("SavedData_Analytics", text)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PreferenceSetRecordText)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
