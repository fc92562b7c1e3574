// SaveSingle end to end for the progress record: encode, store in the preference store, commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>

#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace {

// Times repeated saves of one record whose value changes on every pass, with all setup outside the
// timed loop. The preference store is installed before the runtime and managers exist, and
// teardown runs backwards: the block ends the runtime, then the store is uninstalled, then its
// directory is deleted. The process id in the path keeps simultaneous runs apart.
void BM_SaveSingleProgress(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("drivora-bench-save-{}", getpid());
    std::filesystem::create_directories(dir);
    engine::PreferenceStore::Install(engine::PreferenceStore::Open((dir / "prefs.sqlite").string()));
    {
        engine::Runtime runtime;
        SaveDataManager* save = nullptr;
        {
            // Lives to the end of this inner block, so the lists and the key are filled in while
            // the batch is still open.
            engine::Runtime::AwakeBatch batch;
            auto* vehicles = engine::GameObject::Create("VehicleManager")->AddComponent<VehicleManager>();
            vehicles->bikes.resize(7);
            vehicles->riders.resize(5);
            // Twelve upgrades, three in each of groups 0 to 3; their other fields keep their
            // defaults.
            for (int group : {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3})
                vehicles->statUpgradeData.push_back({.groupId = group});
            auto* collectables =
                engine::GameObject::Create("CollectableManager")->AddComponent<CollectableManager>();
            collectables->collectables.resize(145);
            save = engine::GameObject::Create("SaveDataManager")->AddComponent<SaveDataManager>();
            save->EncryptionKey = "Kq7#mZ2!pX9&vR";
        }
        for (auto _ : state) {
            ++save->PlayerAnalytics.PlayerCash;
            save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
        }
    }
    engine::PreferenceStore::Install(nullptr);
    std::filesystem::remove_all(dir);
}
// Each repetition runs the whole function again, starting from a new directory because the last
// one removed its own.
BENCHMARK(BM_SaveSingleProgress)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
