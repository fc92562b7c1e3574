// What the playable bike is built with, from content: the stat ranges (tuning.json), the surface list
// (surfaces.json, clips from the sound catalogue), the shared vehicle-sounds template (sounds.json
// "bikeSounds"), the wheel-particle template (effects.json "wheelParticle") and the scene's single
// skid-mark renderer (tuning.json "SkidMarks", effects.json "skidMarkMaterial").
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/codec/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "scene/SceneBuild.h"
#include "vehicle/BikeSoundsHandler.h"
#include "vehicle/Skidmarks.h"
#include "vehicle/VehicleManager.h"
#include "world/MapLoadingManager.h"

namespace scene {
namespace {

using nlohmann::json;

// A file that cannot be read is logged and becomes an empty object, so the lookups that follow
// find nothing and use their fallbacks instead of stopping the build.
json Document(const SceneContent& content, const char* name) {
    auto document = engine::Json::ReadFile(content.contentDirectory + "/" + name);
    if (!document) {
        engine::Log::Error("Scene content: {}", document.error());
        return json::object();
    }
    return std::move(*document);
}

// Returns a reference into the document, or to a shared empty object when the section is missing
// or is not an object. The document must outlive the result; a temporary one will do only if the
// section is copied within the same statement.
const json& Section(const json& document, const char* name) {
    static const json empty = json::object();
    const auto found = document.find(name);
    return found != document.end() && found->is_object() ? *found : empty;
}

// A missing key and a value that is not a number both give the fallback. Integers are accepted and
// converted.
float Number(const json& object, const char* key, float fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<float>() : fallback;
}

// Takes three or four channels, which must be numbers. [0.2, 0.3, 0.4] gets alpha 1, while a list
// of two gives the whole fallback colour.
engine::Color ColorOf(const json& object, const char* key, engine::Color fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() < 3) return fallback;
    const auto& c = *found;
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() > 3 ? c[3].get<float>() : 1.0f};
}

// Gives null when there is no audio system or the name is empty, so content can leave a sound out
// by omitting its name.
std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    return audio && !name.empty() ? audio->sounds().Find(name) : nullptr;
}

// Pairs each key with a pointer to its field, then lets the field's present value serve as its own
// fallback, so a key missing from content keeps the struct's default. A new limit needs one more
// pair here.
VehicleManager::MinMaxBikeSettings ReadLimits(const json& tuning) {
    VehicleManager::MinMaxBikeSettings limits;
    const json& section = Section(tuning, "MinMaxBikeSettings");
    for (auto [key, field] :
         std::initializer_list<std::pair<const char*, float*>>{{"minBikePower", &limits.minBikePower},
                                                               {"maxBikePower", &limits.maxBikePower},
                                                               {"minShiftPower", &limits.minShiftPower},
                                                               {"maxShiftPower", &limits.maxShiftPower},
                                                               {"minBrakePower", &limits.minBrakePower},
                                                               {"maxBrakePower", &limits.maxBrakePower},
                                                               {"minTurn", &limits.minTurn},
                                                               {"maxTurn", &limits.maxTurn},
                                                               {"minStiffness", &limits.minStiffness},
                                                               {"maxStiffness", &limits.maxStiffness},
                                                               {"minBackwardSpeed", &limits.minBackwardSpeed},
                                                               {"maxBackwardSpeed", &limits.maxBackwardSpeed},
                                                               {"minForwardSpeed", &limits.minForwardSpeed},
                                                               {"maxForwardSpeed", &limits.maxForwardSpeed}})
        *field = Number(section, key, *field);
    return limits;
}

// Keeps the order of the content list. Entries that are not objects are skipped, so a surface's
// index can be lower than its place in the file. Without a list the result is empty.
std::vector<BikeControl::HitGround> ReadSurfaces(const json& document) {
    std::vector<BikeControl::HitGround> surfaces;
    const auto list = document.find("surfaces");
    if (list == document.end() || !list->is_array()) return surfaces;
    for (const json& entry : *list) {
        if (!entry.is_object()) continue;
        BikeControl::HitGround surface;
        // Unlike Number, value() uses its default only for a missing key; a value of the wrong
        // type throws.
        surface.Tag = entry.value("Tag", surface.Tag);
        surface.Grounded = entry.value("Grounded", false);
        surface.BrakeSound = Clip(entry.value("BrakeSound", std::string()));
        surface.GroundSound = Clip(entry.value("GroundSound", std::string()));
        surface.BrakeColor = ColorOf(entry, "BrakeColor", surface.BrakeColor);
        surfaces.push_back(std::move(surface));
    }
    return surfaces;
}

// ---- the templates, alive for the whole run

void BuildBikeSounds(engine::GameObject& root, const json& sounds) {
    // Fills the root of one sounds object: each slot gets a child object with its own audio
    // source, and the handler keeps a handle to it. A slot missing from content still gets a
    // source, with default settings and no clip.
    auto* handler = root.AddComponent<BikeSoundsHandler>();
    handler->selfTransform = &root.transform();
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    // Each name serves as the content key and as the child object's name, and three of them are
    // compared again below to choose what plays at once. Renaming a slot means changing all of
    // these together.
    const std::initializer_list<std::pair<const char*, engine::Handle<engine::AudioSource>*>> slots{
        {"nitro", &handler->nitro},       {"switchGear", &handler->switchGear},
        {"lowCrash", &handler->lowCrash}, {"crash", &handler->crash},
        {"idle", &handler->idle},         {"low", &handler->low},
        {"high", &handler->high},         {"waterSplash", &handler->waterSplash}};
    for (auto [name, slot] : slots) {
        const json& entry = Section(sounds, name);
        auto* source =
            engine::GameObject::Create(name, &root.transform())->AddComponent<engine::AudioSource>();
        // Must be set before the volume, which depends on it: a looping source starts at 0
        // whatever volume content gives, while a one-shot with volume 0.8 starts at 0.8.
        source->loop = entry.value("loop", false);
        // The engine runs from the moment the bike is built; everything else waits to be played.
        const std::string_view slotName = name;
        // The string_view makes these comparisons look at the text; on the plain pointers they
        // would compare addresses.
        source->playOnAwake = slotName == "idle" || slotName == "low" || slotName == "high";
        // The engine loops start silent: the controller fades them in.
        source->volume = source->loop ? 0 : Number(entry, "volume", 1);
        source->pitch = Number(entry, "pitch", 1);
        source->spatialBlend = entry.value("spatial", true) ? 1.0f : 0.0f;
        source->minDistance = Number(entry, "minDistance", 1);
        source->maxDistance = Number(entry, "maxDistance", 50);
        source->SetClip(Clip(entry.value("clip", std::string())));
        // Without an audio system the sources are still built, just not routed. Only the exact
        // name "Sport" picks the sport mixer; any other name goes to the main one.
        if (audio) {
            engine::AudioMixer& mixer = entry.value("mixerGroup", std::string("Main")) == "Sport"
                                            ? audio->sportMixer()
                                            : audio->mainMixer();
            source->SetOutputAudioMixerGroup(&mixer.masterGroup());
        }
        *slot = source;
    }
}

void BuildWheelParticle(engine::GameObject& root, const json& effect) {
    auto* particles = root.AddComponent<engine::ParticleSystem>();
    particles->main.startColor = ColorOf(effect, "startColor", particles->main.startColor);
    particles->main.startLifetime = Number(effect, "lifetime", 0.8f);
    particles->main.startSpeed = Number(effect, "speed", 1.5f);
    const auto size = effect.find("size");
    // A size range is reduced to its midpoint: [0.4, 0.8] gives 0.6. Anything but a list of two
    // gives 0.5.
    particles->main.startSize = size != effect.end() && size->is_array() && size->size() == 2
                                    ? ((*size)[0].get<float>() + (*size)[1].get<float>()) * 0.5f
                                    : 0.5f;
    particles->main.gravityModifier = Number(effect, "gravity", 0);
    particles->main.maxParticles = static_cast<int>(Number(effect, "maxParticles", 200));
    // In world space the dust stays where it was thrown up; in local space the cloud would travel
    // along with the wheel.
    particles->main.simulationSpace = engine::ParticleSystem::SimulationSpace::World;
    particles->emission.rateOverTime = Number(effect, "emissionRate", 40);
    particles->emission.enabled = false;  // the controller turns the dust on where it flies
    particles->shape.angle = Number(effect, "angle", 25);
    particles->shape.radius = 0.15f;
    particles->colorOverLifetime.enabled = true;
    particles->sizeOverLifetime.enabled = true;
    particles->sizeOverLifetime.endSize = 2.5f;
    // Facing back and up from the tyre.
    root.transform().SetLocalRotation(engine::Quaternion::Euler(-20, 180, 0));
    // This source gets no clip here and starts stopped and silent, so it is heard only once it is
    // given a clip, a volume and a start.
    auto* sound = root.AddComponent<engine::AudioSource>();
    sound->playOnAwake = false;
    sound->loop = true;
    sound->volume = 0;
    sound->spatialBlend = 1;
    sound->minDistance = 2;
    sound->maxDistance = 40;
}

// Members are destroyed in reverse order, so the templates go before the JSON they were made from.
struct BikeTemplates {
    json sounds, particle;
    std::unique_ptr<engine::Template<json>> vehicleSounds, wheelParticle;
};

// Made on the first call and kept until the program ends. It owns the templates, while the vehicle
// manager holds plain pointers to them; building again replaces both templates, so those pointers
// must be set again too.
BikeTemplates& Templates() {
    static BikeTemplates templates;
    return templates;
}

void BuildSkidmarks(const json& tuning, const json& effects) {
    const json& settings = Section(tuning, "SkidMarks");
    const json& look = Section(effects, "skidMarkMaterial");
    auto* object = engine::GameObject::Create("Skidmarks");
    // The object stays inactive until the end, so the component has its limits and material before
    // it first wakes.
    object->SetActive(false);
    auto* marks = object->AddComponent<Skidmarks>();
    marks->MaxMarks = static_cast<int>(Number(settings, "MaxMarks", 1024));
    marks->GroundOffset = Number(settings, "groundOffset", marks->GroundOffset);
    marks->MinDistance = Number(settings, "minDistance", marks->MinDistance);
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Transparent, "Skidmarks");
    material->SetColor(ColorOf(look, "color", {0.08f, 0.08f, 0.08f, 0.75f}));
    material->renderQueue = static_cast<int>(Number(look, "renderQueueOffset", 10));
    marks->material = material;
    object->SetActive(true);
}

}  // namespace

// The vehicle manager must exist, and so must the audio system if the surfaces are to get their
// clips, since these are looked up right here. Map loading is optional; without it no clips are
// warmed up.
void BuildBikeParts(SceneBuild& build) {
    const json tuning = Document(build.content, "tuning.json");
    const json effects = Document(build.content, "effects.json");
    VehicleManager& vehicles = *build.vehicles;
    vehicles.bikeSettingLimits = ReadLimits(tuning);
    vehicles.hitGroundData = ReadSurfaces(Document(build.content, "surfaces.json"));

    BikeTemplates& templates = Templates();
    // The document is a temporary, but assigning to a json value copies the section before it is
    // gone.
    templates.sounds = Section(Document(build.content, "sounds.json"), "bikeSounds");
    templates.particle = Section(effects, "wheelParticle");
    templates.vehicleSounds = std::make_unique<engine::Template<json>>(
        "VehicleSounds", templates.sounds,
        [](engine::GameObject& root, const json& data) { BuildBikeSounds(root, data); });
    templates.wheelParticle = std::make_unique<engine::Template<json>>(
        "WheelParticle", templates.particle,
        [](engine::GameObject& root, const json& data) { BuildWheelParticle(root, data); });
    vehicles.vehicleSoundsTemplate = templates.vehicleSounds.get();
    // The bike's sounds are made on first use: made behind the first loading screen instead of in the
    // frame the playable bike is built.
    if (build.mapLoading && templates.sounds.is_object()) {
        for (const auto& entry : templates.sounds) {
            const std::string clip = entry.is_object() ? entry.value("clip", std::string()) : std::string();
            // The name is captured by value because the local string ends with this pass of the
            // loop, long before the warm-up runs. The returned clip is dropped; the lookup itself
            // is the point.
            if (!clip.empty()) build.mapLoading->warmUps.push_back([clip] { Clip(clip); });
        }
    }
    vehicles.brakeParticleTemplate = templates.wheelParticle.get();
    BuildSkidmarks(tuning, effects);
}

}  // namespace scene
