// Building the models the garage shows: a bike of each style (body, forks and bars, the points its
// systems use), a pair of wheels, and a rider with its animator. Browsing in the garage builds one bike
// with its wheels per tap, so this is the wait a tap costs.
#include <benchmark/benchmark.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleManager.h"

namespace {

struct Catalogue {
    engine::Runtime runtime;
    VehicleManager* manager;
    Catalogue() {
        engine::Log::SetQuiet(true);
        manager = engine::GameObject::Create("Vehicles")->AddComponent<VehicleManager>();
        manager->LoadCatalogue(DRIVORA_CONTENT_DIR);
    }
};

void BM_BuildBikeWithWheels(benchmark::State& state) {
    Catalogue catalogue;
    const BikeDefinition& bike = catalogue.manager->bikes.at(size_t(state.range(0)));
    const VehicleManager::WheelUpgradeData& wheels =
        catalogue.manager->wheelUpgrades.at(size_t(bike.defaultWheelId));
    for (auto _ : state) {
        BikeConfig& model = BikeModelFactory::Instantiate(bike);
        WheelModelFactory::Instantiate(wheels.frontWheelTemplateObj, *model.frontWheelSpawnTransform,
                                       "Front");
        WheelModelFactory::Instantiate(wheels.rearWheelTemplateObj, *model.rearWheelSpawnTransform, "Rear");
        catalogue.runtime.DestroyImmediate(&model.gameObject());
    }
    state.SetLabel(bike.bikeName);
}
BENCHMARK(BM_BuildBikeWithWheels)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_BuildRider(benchmark::State& state) {
    Catalogue catalogue;
    for (auto _ : state) {
        RiderConfig& rider = RiderModelFactory::Instantiate(catalogue.manager->riders.at(0));
        catalogue.runtime.DestroyImmediate(&rider.gameObject());
    }
}
BENCHMARK(BM_BuildRider)->Unit(benchmark::kMillisecond);

}  // namespace
