// The maps of the main scene: a root object and a spawn point per map id (0 and 1 the cities, 2 the
// announced city, 3 the garage); the game flow shows one root at a time. Each city's file is read at
// launch, for its spawn point and its traffic lanes (the collectables come from their own table);
// its world is built under its root when it is first entered (MapLoadingManager).
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "scene/SceneBuild.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/GarageBuilder.h"
#include "world/MapLoadingManager.h"
#include "world/UnfreezeManager.h"
#include "world/UnfreezeOnCollision.h"
#include "world/WorldLayers.h"

namespace scene {

namespace {

constexpr int GarageMapId = 3;

// The props stay frozen until the player hits them; their manager shows them when the map opens.
void AddPropBehaviour(const CityWorldBuilder::Result& built, engine::GameObject& propParent) {
    for (const auto& prop : built.props) {
        if (prop) prop->AddComponent<UnfreezeOnCollision>();
    }
    propParent.AddComponent<UnfreezeManager>();
}

// Reads the city of `map`, lays its traffic lanes under `root`, takes its spawn point and hands the
// city to the map loader; a city that cannot be read is a failure of the build (logged), and leaves
// an empty map.
void AddCity(SceneBuild& build, SceneContent::MapInfo& map, engine::Transform& root,
             const WorldLayers& layers) {
    std::vector<std::string>& failures = build.failures;
    auto city = std::make_shared<CityMap>();
    std::string error;
    if (!CityMapLoader::Load(map.id, *city, error)) {
        failures.push_back(fmt::format("map {} ({}) cannot be built: {}", map.id, map.name, error));
        engine::Log::Error("Scene: {}", failures.back());
        return;
    }
    BuildTrafficNetwork(build, map.id, *city, root);
    map.spawnPosition = {city->spawn.position.x, city->spawn.position.y, city->spawn.position.z};
    map.spawnEuler = {0, city->spawn.yaw, 0};
    if (!build.mapLoading) return;

    engine::GameObject* props = engine::GameObject::Create("Frozen Props", &root);
    MapLoadingManager::CityRecord record;
    record.mapId = map.id;
    record.city = std::move(city);
    record.root = &root;
    record.frozenPropParent = &props->transform();
    record.layers = layers;
    record.settings.navCachePath =
        engine::Application::persistentDataPath() + "/navmesh-map" + std::to_string(map.id) + ".bin";
    record.settings.navMeshWhenShown = true;  // the road navigation is made beside the game
    engine::Handle<engine::GameObject> propParent = props;
    record.onBuilt = [propParent](const CityWorldBuilder::Result& built) {
        if (propParent) AddPropBehaviour(built, *propParent);
    };
    build.mapLoading->AddCity(std::move(record));
}

}  // namespace

void BuildMaps(SceneBuild& build) {
    GameManager& game = *build.game;
    const WorldLayers layers = WorldLayers::Load(build.content.contentDirectory + "/layers.json");
    layers.ApplyCollisionMatrix();
    for (SceneContent::MapInfo map : build.content.maps) {
        engine::GameObject* root = engine::GameObject::Create(map.root);
        // Built hidden: colliders and the navigation mesh join their worlds once, when the map shows.
        root->SetActive(false);
        if (map.hasCity) AddCity(build, map, root->transform(), layers);
        if (map.id == GarageMapId) {
            GarageBuilder::Build(GarageBuilder::Load(build.content.contentDirectory + "/maps.json"),
                                 root->transform(), layers);
        }
        engine::GameObject* spawn = engine::GameObject::Create("Spawn Point", &root->transform());
        spawn->transform().SetLocalPosition(map.spawnPosition);
        spawn->transform().SetLocalRotation(engine::Quaternion::Euler(map.spawnEuler));
        game.MapObjects.emplace_back(root);
        game.SpawnPositions.emplace_back(&spawn->transform());
    }
}

}  // namespace scene
