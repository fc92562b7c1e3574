// The maps of the main scene: a root object and a spawn point per map id (0 and 1 the cities, 2 the
// announced city, 3 the garage). The cities are built from their generated files under their roots;
// the game flow shows one root at a time.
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
#include "world/UnfreezeManager.h"
#include "world/UnfreezeOnCollision.h"
#include "world/WorldLayers.h"

namespace scene {

namespace {

constexpr int GarageMapId = 3;

// Builds the city of `map` under `root` and takes its spawn point; a city that cannot be read is a
// failure of the build (logged), and leaves an empty map.
void BuildCity(SceneBuild& build, SceneContent::MapInfo& map, engine::Transform& root,
               const WorldLayers& layers) {
    std::vector<std::string>& failures = build.failures;
    CityMap city;
    std::string error;
    if (!CityMapLoader::Load(map.id, city, error)) {
        failures.push_back(fmt::format("map {} ({}) cannot be built: {}", map.id, map.name, error));
        engine::Log::Error("Scene: {}", failures.back());
        return;
    }
    engine::GameObject* props = engine::GameObject::Create("Frozen Props", &root);
    CityWorldBuilder::Settings settings;
    settings.navCachePath =
        engine::Application::persistentDataPath() + "/navmesh-map" + std::to_string(map.id) + ".bin";
    settings.navMeshWhenShown = true;  // the launch does not wait for the road navigation
    const CityWorldBuilder::Result built =
        CityWorldBuilder::Build(city, root, props->transform(), layers, settings);
    // The props stay frozen until the player hits them; the manager shows them when the map opens.
    for (const auto& prop : built.props) {
        if (prop) prop->AddComponent<UnfreezeOnCollision>();
    }
    props->AddComponent<UnfreezeManager>();
    BuildTrafficNetwork(build, map.id, city, root);
    map.spawnPosition = {city.spawn.position.x, city.spawn.position.y, city.spawn.position.z};
    map.spawnEuler = {0, city.spawn.yaw, 0};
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
        if (map.hasCity) BuildCity(build, map, root->transform(), layers);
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
