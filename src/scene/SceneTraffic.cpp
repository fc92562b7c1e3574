// The traffic of the main scene: the runtime's settings and vehicle templates from traffic.json, the
// impact, smoke, fire and explosion effects and the burnt paint from effects.json, the driver names
// from drivers.json, and the shared impact sound. Each city's road network is built with the city
// (SceneMaps.cpp calls BuildTrafficNetwork).
#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/codec/Json.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Settings.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "scene/SceneBuild.h"
#include "traffic/CityTrafficLoader.h"
#include "traffic/TrafficCarBuilder.h"
#include "traffic/TrafficContentFile.h"
#include "traffic/TrafficLaneManagerRuntime.h"

namespace scene {

namespace {

using nlohmann::json;

constexpr int MapsWithTraffic = 3;  // map ids 0 to 2; the garage has none
constexpr const char* TrafficPoolSizeSetting = "traffic.pool_size";

// A key missing from effects.json arrives here as null, so it takes the fallback, as does an array
// of fewer than three numbers. [1, 0.5, 0] becomes an opaque orange, because a missing fourth
// entry means alpha 1.
engine::Color ToColor(const json& value, engine::Color fallback) {
    if (!value.is_array() || value.size() < 3) return fallback;
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
            value.size() > 3 ? value[3].get<float>() : 1.0f};
}

// A particle effect as effects.json describes it; smoke and fire stay where they were emitted.
std::shared_ptr<const engine::Prefab> ParticleEffect(const std::string& name, const json& effect,
                                                     bool inWorld) {
    // The callers pass a null value for a missing key, which is not an object, so the effect ends
    // up as a null pointer and the remaining effects still load.
    if (!effect.is_object()) {
        engine::Log::Warning("Scene: effects.json has no \"{}\"; that effect is left out.", name);
        return nullptr;
    }
    // The lambda fills in a particle system on the root it is handed. It captures only the flag,
    // by value, so it keeps no reference to this call's locals.
    return std::make_shared<engine::Template<json>>(
        name, effect, [inWorld](engine::GameObject& root, const json& e) {
            auto* particles = root.AddComponent<engine::ParticleSystem>();
            particles->main.startColor = ToColor(e.value("startColor", json()), engine::Color::white);
            // One key feeds both the particle lifetime and the system's duration, so changing
            // "lifetime" in the file moves the two together.
            particles->main.startLifetime = e.value("lifetime", 1.0f);
            particles->main.duration = e.value("lifetime", 1.0f);
            particles->main.startSpeed = e.value("speed", 1.0f);
            // The file gives a pair of sizes, but the system takes one number, so the mean is
            // used: [0.2, 0.6] gives 0.4. Any other shape, a single number included, gives 1.
            const json size = e.value("size", json::array({1, 1}));
            particles->main.startSize = size.is_array() && size.size() == 2
                                            ? (size[0].get<float>() + size[1].get<float>()) * 0.5f
                                            : 1.0f;
            particles->main.gravityModifier = e.value("gravity", 0.0f);
            particles->main.loop = e.value("looping", true);
            particles->main.maxParticles = e.value("maxParticles", 100);
            particles->main.simulationSpace = inWorld ? engine::ParticleSystem::SimulationSpace::World
                                                      : engine::ParticleSystem::SimulationSpace::Local;
            particles->emission.rateOverTime = e.value("emissionRate", 0.0f);
            particles->emission.burstCount = e.value("burst", 0);
            particles->shape.angle = e.value("angle", 25.0f);
            particles->shape.radius = 0.3f;
            particles->colorOverLifetime.enabled = true;
            particles->sizeOverLifetime.enabled = true;
            // The same flag that picks world space also picks the end size: smoke and fire end at
            // 2.5, sparks and the explosion at 0.3.
            particles->sizeOverLifetime.endSize = inWorld ? 2.5f : 0.3f;
        });
}

void LoadEffects(const SceneBuild& build, TrafficLaneManagerRuntime& traffic) {
    auto document = engine::Json::ReadFile(build.content.contentDirectory + "/effects.json");
    // Moving the content out leaves the result object itself still marked as loaded, so the check
    // on the next line remains valid. After a failed read the object is empty: each of the four
    // effects is then reported as missing and left null.
    const json effects = document ? std::move(*document) : json::object();
    if (!document) engine::Log::Error("Scene: {}; traffic has no effects.", document.error());
    traffic.hitParticle = ParticleEffect("Impact Sparks", effects.value("impactSparks", json()), false);
    traffic.smokeParticlesTemplate = ParticleEffect("Smoke", effects.value("smoke", json()), true);
    traffic.fireParticlesTemplate = ParticleEffect("Fire", effects.value("fire", json()), true);
    traffic.explosionParticlesTemplate =
        ParticleEffect("Explosion", effects.value("explosion", json()), false);
    // The burnt material is created even when the file or its entry is missing. The defaults then
    // give a near-black, hardly reflective surface.
    const json burnt = effects.value("burntMaterial", json::object());
    traffic.burntMaterial = std::make_shared<engine::Material>(engine::Material::Shader::Lit, "Burnt");
    traffic.burntMaterial->SetColor(ToColor(burnt.value("color", json()), {0.07f, 0.06f, 0.06f, 1}));
    traffic.burntMaterial->SetFloat("_Metallic", burnt.value("metallic", 0.1f));
    traffic.burntMaterial->SetFloat("_Glossiness", burnt.value("smoothness", 0.05f));
}

void LoadDriverNames(const SceneBuild& build, TrafficLaneManagerRuntime& traffic) {
    auto document = engine::Json::ReadFile(build.content.contentDirectory + "/drivers.json");
    if (!document) {
        engine::Log::Error("Scene: {}; traffic drivers stay nameless.", document.error());
        return;
    }
    // The two lists grow in step, one entry each per forename, so index i means the same person in
    // both. A missing "name" is therefore stored as an empty string and a missing "male" as false,
    // not skipped, which would shift one list against the other.
    for (const json& forename : document->value("forenames", json::array())) {
        traffic.driverForenames.push_back(forename.value("name", std::string()));
        traffic.driverIsMaleForename.push_back(forename.value("male", false));
    }
    // Surnames are plain strings rather than objects and have no parallel list, so an entry of
    // another type can simply be dropped.
    for (const json& surname : document->value("surnames", json::array()))
        if (surname.is_string()) traffic.driverSurnames.push_back(surname.get<std::string>());
}

void LoadVehicleTemplates(const std::vector<TrafficVehicleTemplate>& templates,
                          TrafficLaneManagerRuntime& traffic) {
    TrafficCarBuilder::Assets assets = TrafficCarBuilder::Assets::MakeDefault();
    // A negative lookup result must not be used as a layer number, so it is raised to layer 0.
    assets.layer = std::max(0, engine::Layers::NameToLayer("Traffic"));
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    // With no audio system, the clip lookup and the mixer keep what MakeDefault gave them, and the
    // templates are built all the same.
    if (audio) {
        // The lambda holds the plain pointer, and copies of it live on in every template's
        // builder, so the audio system must outlive the templates.
        assets.clip = [audio](const std::string& name) { return audio->sounds().Find(name); };
        assets.mixer = &audio->mainMixer().masterGroup();
    }
    // One object is passed to every BuildMeshes call of the loop and goes away when this function
    // returns. The builders below capture only the finished meshes and the assets.
    TrafficCarBuilder::WheelMeshes wheels;
    for (const TrafficVehicleTemplate& car : templates) {
        auto meshes = TrafficCarBuilder::BuildMeshes(car, &wheels);
        // The meshes are built once per template, here, and captured by value; each car built from
        // the template reuses that capture instead of calling BuildMeshes again.
        traffic.vehicleTemplates.push_back(std::make_shared<engine::Template<TrafficVehicleTemplate>>(
            car.name, car, [meshes, assets](engine::GameObject& root, const TrafficVehicleTemplate& data) {
                TrafficCarBuilder::Build(root, data, meshes, assets);
            }));
    }
}

}  // namespace

// May run before or after BuildTraffic: both grow trafficData to the same length and neither
// shrinks it, so a network already stored keeps its slot. Building the same map again replaces its
// entry.
void BuildTrafficNetwork(SceneBuild& build, int mapId, const CityMap& city, engine::Transform& mapRoot) {
    TrafficLaneManagerRuntime* traffic = build.traffic;
    // After this check the id is 0 to 2 and can index trafficData directly. Returning here also
    // keeps a map without traffic from getting an empty lanes object.
    if (!traffic || mapId < 0 || mapId >= MapsWithTraffic) return;
    if (traffic->trafficData.size() < MapsWithTraffic) traffic->trafficData.resize(MapsWithTraffic);
    engine::GameObject* lanes = engine::GameObject::Create("Traffic Lanes", &mapRoot);
    traffic->trafficData[static_cast<size_t>(mapId)] = CityTrafficLoader::Build(city, lanes->transform());
}

void BuildTraffic(SceneBuild& build) {
    TrafficLaneManagerRuntime* traffic = build.traffic;
    if (!traffic) return;
    if (traffic->trafficData.size() < MapsWithTraffic) traffic->trafficData.resize(MapsWithTraffic);
    traffic->mapSize = build.content.mapSize;
    std::vector<TrafficVehicleTemplate> templates;
    std::string error;
    // A failure is only logged, and the steps below still run with whatever templates holds. The
    // call has to come before the pool size is settled, because the value then in
    // maxVehiclePoolSize is the fallback for the setting.
    if (!TrafficContentFile::Load(build.content.contentDirectory + "/traffic.json", *traffic, templates,
                                  error))
        engine::Log::Error("Scene: {}; the cities have no traffic.", error);
    // The pool's size can be set for a run (0: no traffic at all), for measuring a city at rest.
    traffic->maxVehiclePoolSize =
        std::max(0, engine::Settings::GetInt(TrafficPoolSizeSetting, traffic->maxVehiclePoolSize));
    LoadVehicleTemplates(templates, *traffic);
    LoadEffects(build, *traffic);
    LoadDriverNames(build, *traffic);

    // One source serves both the big and the small hit sound. It hangs under the traffic object,
    // not under a city, so it does not belong to any one map.
    auto* hit =
        engine::GameObject::Create("Hit Source", &traffic->transform())->AddComponent<engine::AudioSource>();
    hit->playOnAwake = false;
    hit->spatialBlend = 1;
    hit->minDistance = 3;
    hit->maxDistance = 80;
    // Without an audio system the two clips are left as they were, but the source is still handed
    // over below.
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        hit->SetOutputAudioMixerGroup(&audio->mainMixer().masterGroup());
        traffic->bigHitSound = audio->sounds().Find("hit_big");
        traffic->smallHitSound = audio->sounds().Find("hit_small");
    }
    traffic->hitSource = hit;
}

}  // namespace scene
