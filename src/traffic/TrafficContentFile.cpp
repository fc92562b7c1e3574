/*
 * Turns a JSON document into runtime settings and a list of vehicle templates. Load reads the
 * document, passes the settings object to ReadSettings and builds one template per object in the
 * templates array through ReadTemplate. Both rely on small typed readers: Read, ReadVector,
 * ToColor and ReadEnum fall back to a value the caller already holds, while ReadMask starts from
 * an empty mask. Settings go straight into the runtime, so its derived distance cache is refreshed
 * once they are in.
 */
#include "traffic/TrafficContentFile.h"

#include <nlohmann/json.hpp>

#include "platform/codec/Json.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "traffic/TrafficLaneManagerRuntime.h"

namespace {

using nlohmann::json;

// `object[key]` into `value` when present and of the right type; otherwise logged, default kept.
template <typename T>
void Read(const json& object, const std::string& where, const char* key, T& value) {
    // A missing key returns silently; only a key that is present with an unusable value reaches
    // the log.
    const auto found = object.find(key);
    if (found == object.end()) return;
    try {
        // The conversion throws before the assignment takes place, so a failed read leaves the old
        // value whole.
        value = found->get<T>();
    } catch (const json::exception& problem) {
        engine::Log::Error("Traffic content: {} \"{}\" is malformed ({}); the default stays.", where, key,
                           problem.what());
    }
}

// The vector is taken whole or not at all: anything but an array of exactly three numbers returns
// the fallback, without a log entry. [1, 2] and [1, "a", 3] both do so.
engine::Vector3 ReadVector(const json& object, const char* key, engine::Vector3 fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() != 3) return fallback;
    try {
        return {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>()};
    } catch (const json::exception&) {
        return fallback;
    }
}

// Takes the value itself, not a key, so it also serves array elements. Three numbers are enough
// and alpha then becomes 1: [1, 0.5, 0] gives (1, 0.5, 0, 1). A null value is not an array and
// gives the fallback.
engine::Color ToColor(const json& value, engine::Color fallback) {
    if (!value.is_array() || value.size() < 3) return fallback;
    try {
        return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                value.size() > 3 ? value[3].get<float>() : 1.0f};
    } catch (const json::exception&) {
        return fallback;
    }
}

// Collects layer names into one mask. It starts from Nothing and not from the mask the runtime
// holds, so a missing key or a value that is not an array yields an empty mask.
engine::LayerMask ReadMask(const json& settings, const char* key) {
    engine::LayerMask mask = engine::LayerMask::Nothing();
    const auto found = settings.find(key);
    if (found == settings.end() || !found->is_array()) return mask;
    for (const json& name : *found) {
        if (!name.is_string()) continue;
        const int layer = engine::Layers::NameToLayer(name.get<std::string>());
        // An unknown name is skipped with a warning and the remaining names still count.
        if (layer < 0) {
            engine::Log::Warning("Traffic content: \"{}\" names the unknown layer \"{}\".", key,
                                 name.get<std::string>());
            continue;
        }
        // Masks are joined with OR, so the order of the names and repeated names make no
        // difference.
        mask.value |= engine::LayerMask::Of(layer).value;
    }
    return mask;
}

// The position of a name in the list becomes the enumerator's number, so the list must follow the
// enum's declared order with values counting up from 0. "FleeFromPlayer", third in its list, is
// stored as 2.
template <typename Enum>
void ReadEnum(const json& settings, const char* key, std::initializer_list<const char*> names, Enum& value) {
    const auto found = settings.find(key);
    if (found == settings.end() || !found->is_string()) return;
    int index = 0;
    for (const char* name : names) {
        // The comparison is by text: the name is turned into a JSON string first, so no pointers
        // are compared.
        if (*found == name) {
            value = static_cast<Enum>(index);
            return;
        }
        ++index;
    }
    engine::Log::Error("Traffic content: \"{}\" has the unknown value {}; the default stays.", key,
                       found->dump());
}

void ReadSettings(const json& settings, TrafficLaneManagerRuntime& r) {
    const std::string where = "settings";
    ReadEnum(settings, "trafficActionWhenHit",
             {"NothingIgnoreCollisions", "StopBecomePhysical", "FleeFromPlayer"}, r.trafficActionWhenHit);
    ReadEnum(settings, "trafficActionWhenFar",
             {"RecycleInactive", "MoveInactiveUnderground", "DisableInactiveObject"}, r.trafficActionWhenFar);
// The field name doubles as the JSON key through #name, so renaming a runtime field also renames
// the key that the content must use.
#define DRIVORA_TRAFFIC_SETTING(name) Read(settings, where, #name, r.name)
    DRIVORA_TRAFFIC_SETTING(distanceBetweenVehicles);
    DRIVORA_TRAFFIC_SETTING(calcMode0Distance);
    DRIVORA_TRAFFIC_SETTING(calcMode1Distance);
    DRIVORA_TRAFFIC_SETTING(calcMode2Distance);
    DRIVORA_TRAFFIC_SETTING(recycleDistance);
    DRIVORA_TRAFFIC_SETTING(vehicleMaxSpeed);
    DRIVORA_TRAFFIC_SETTING(vehicleMinSpeed);
    DRIVORA_TRAFFIC_SETTING(vehicleAcceleration);
    DRIVORA_TRAFFIC_SETTING(vehicleDeceleration);
    DRIVORA_TRAFFIC_SETTING(intersectionSlowStartDistance);
    DRIVORA_TRAFFIC_SETTING(laneChangeSpeed);
    DRIVORA_TRAFFIC_SETTING(maxVehiclesToSpawnOnSingleRoad);
    DRIVORA_TRAFFIC_SETTING(averagePlayerMass);
    DRIVORA_TRAFFIC_SETTING(forceSpawnCopNumber);
    DRIVORA_TRAFFIC_SETTING(maxVehiclePoolSize);
    DRIVORA_TRAFFIC_SETTING(recycleIntervalSeconds);
    DRIVORA_TRAFFIC_SETTING(expectedMaxVehiclesInASingleLane);
    DRIVORA_TRAFFIC_SETTING(sparkPoolSize);
    DRIVORA_TRAFFIC_SETTING(laneWidth);
    DRIVORA_TRAFFIC_SETTING(stopForOffRoadCars);
    DRIVORA_TRAFFIC_SETTING(shortRoadOptimization);
    DRIVORA_TRAFFIC_SETTING(onlyRaycastWhenActivated);
    DRIVORA_TRAFFIC_SETTING(neverRaycast);
    DRIVORA_TRAFFIC_SETTING(alwaysRaycastYPosition);
    DRIVORA_TRAFFIC_SETTING(logWhenPathGenerationFails);
    DRIVORA_TRAFFIC_SETTING(lowSpecMaxRaycastsPerFrame);
    DRIVORA_TRAFFIC_SETTING(highSpecMaxRaycastsPerFrame);
    DRIVORA_TRAFFIC_SETTING(moveIncrement);
    DRIVORA_TRAFFIC_SETTING(moveToOtherSideOfRoadIncrement);
    DRIVORA_TRAFFIC_SETTING(otherEdgeCheckAttempts);
    DRIVORA_TRAFFIC_SETTING(minAllowedDistanceForOtherEdge);
    DRIVORA_TRAFFIC_SETTING(distanceToCheckForAttachedRoads);
    DRIVORA_TRAFFIC_SETTING(totalAttachedRoadsChecks);
    DRIVORA_TRAFFIC_SETTING(midPointAlignment);
    DRIVORA_TRAFFIC_SETTING(initialPosAngleChecks);
    DRIVORA_TRAFFIC_SETTING(pointsToGenerate);
#undef DRIVORA_TRAFFIC_SETTING
    // The key differs from the field name here, which is why this one is read without the macro.
    Read(settings, where, "navigationAgentType", r.navigationAgentTypeIndex);
    r.despawnVehiclePosition = ReadVector(settings, "despawnVehiclePosition", r.despawnVehiclePosition);
    r.roadLayer = ReadMask(settings, "roadLayer");
    r.playerLayer = ReadMask(settings, "playerLayer");
    r.aiLayer = ReadMask(settings, "aiLayer");
    r.obstacleLayer = ReadMask(settings, "obstacleLayer");
    // The cached thresholds are derived from the distances read above, so this must stay after
    // those reads; otherwise the bands would keep using the earlier distances.
    r.UpdateCalcModeDistanceCache();
}

// A missing or non-object entry returns the default Sound, and a partial entry replaces just the
// fields it names.
TrafficVehicleTemplate::Sound ReadSound(const json& car, const char* key) {
    TrafficVehicleTemplate::Sound sound;
    const auto found = car.find(key);
    if (found == car.end() || !found->is_object()) return sound;
    const std::string where = std::string("sound ") + key;
    Read(*found, where, "clip", sound.clip);
    Read(*found, where, "minDistance", sound.minDistance);
    Read(*found, where, "maxDistance", sound.maxDistance);
    Read(*found, where, "loop", sound.loop);
    return sound;
}

// Starts from a default template and overwrites what the entry supplies. The caller must pass a
// JSON object, because value() throws on other types.
TrafficVehicleTemplate ReadTemplate(const json& car) {
    using Kind = TrafficVehicleTemplate::Kind;
    TrafficVehicleTemplate t;
    const std::string where = "template " + car.value("name", std::string("?"));
    Read(car, where, "id", t.id);
    Read(car, where, "name", t.name);
    // A missing kind reads as "sedan". A word outside the table matches nothing, so the template's
    // own default kind stays.
    const std::string kind = car.value("kind", std::string("sedan"));
    const std::pair<const char*, Kind> kinds[] = {
        {"police", Kind::Police}, {"sedan", Kind::Sedan}, {"hatchback", Kind::Hatchback},
        {"taxi", Kind::Taxi},     {"van", Kind::Van},     {"truck", Kind::Truck},
        {"bus", Kind::Bus}};
    for (const auto& [name, value] : kinds)
        if (kind == name) t.kind = value;

    // An absent group is replaced by an empty object, so the reads below find no keys and keep
    // their defaults. The later groups work the same way.
    const json body = car.value("body", json::object());
    t.size = ReadVector(body, "size", t.size);
    Read(body, where, "groundClearance", t.groundClearance);
    const json cabin = body.value("cabin", json::object());
    t.cabinSize = ReadVector(cabin, "size", t.cabinSize);
    Read(cabin, where, "offsetZ", t.cabinOffsetZ);
    const json colors = body.value("colors", json::object());
    const engine::Color bodyColor = ToColor(colors.value("body", json()), engine::Color::white);
    // The default paints are dropped first so that they don't mix with those from the content. The
    // list still ends up with at least one entry, because the body colour is added when no paints
    // are given.
    t.paints.clear();
    // A malformed paint becomes the body colour instead of being left out, so the number of paints
    // matches the array.
    for (const json& paint : body.value("paints", json::array()))
        t.paints.push_back(ToColor(paint, bodyColor));
    if (t.paints.empty()) t.paints.push_back(bodyColor);
    // These four keys share one field and are tried in this order, so the last usable one wins:
    // with both "stripe" and "windows" present, the windows colour is kept. A malformed later
    // colour falls back to the one found before it.
    for (const char* secondary : {"stripe", "sign", "cargo", "windows"})
        if (colors.contains(secondary)) t.secondaryColor = ToColor(colors[secondary], t.secondaryColor);

    Read(car, where, "mass", t.mass);
    t.centerOfMass = ReadVector(car, "centerOfMass", t.centerOfMass);
    Read(car, where, "forwardStiffness", t.forwardStiffness);
    Read(car, where, "sidewaysStiffness", t.sidewaysStiffness);
    for (const json& wheel : car.value("wheels", json::array())) {
        TrafficVehicleTemplate::Wheel w;
        Read(wheel, where, "name", w.name);
        w.position = ReadVector(wheel, "position", w.position);
        Read(wheel, where, "radius", w.radius);
        Read(wheel, where, "front", w.front);
        t.wheels.push_back(w);
    }
    const json suspension = car.value("wheelSuspension", json::object());
    Read(suspension, where, "distance", t.suspensionDistance);
    Read(suspension, where, "spring", t.spring);
    Read(suspension, where, "damper", t.damper);
    Read(suspension, where, "targetPosition", t.targetPosition);
    const json config = car.value("config", json::object());
    Read(config, where, "MaxSteer", t.config.MaxSteer);
    Read(config, where, "MaxSpeed", t.config.MaxSpeed);
    Read(config, where, "SpeedPercentLimitSteer", t.config.SpeedPercentLimitSteer);
    Read(config, where, "MaxSteerLimit", t.config.MaxSteerLimit);
    Read(config, where, "RigidbodyDrag", t.config.RigidbodyDrag);
    Read(config, where, "Slip", t.config.Slip);
    Read(config, where, "Drag", t.config.Drag);
    Read(config, where, "ForceAmount", t.config.ForceAmount);
    // The handling config repeats three template values, so these copies must come after the
    // template's own fields have been read.
    t.config.CenterOfMass = t.centerOfMass;
    t.config.ForwardStiffness = t.forwardStiffness;
    t.config.SidewaysStiffness = t.sidewaysStiffness;

    t.engineSound = ReadSound(car, "engineSound");
    t.transmissionSound = ReadSound(car, "transmissionSound");
    t.horn = ReadSound(car, "horn");
    t.burningSound = ReadSound(car, "burningSound");
    const json particles = car.value("particleTransform", json::object());
    t.particlePosition = ReadVector(particles, "position", t.particlePosition);
    t.particleEuler = ReadVector(particles, "euler", t.particleEuler);
    const json checks = car.value("vehicleChecks", json::object());
    Read(checks, where, "isANPRGenerated", t.isANPRGenerated);
    Read(checks, where, "isANPRActive", t.isANPRActive);
    Read(checks, where, "hasValidInsurance", t.hasValidInsurance);
    Read(checks, where, "hasValidRegistration", t.hasValidRegistration);
    const auto siren = car.find("siren");
    // Without a siren object the siren fields keep their defaults and no lights are added.
    if (siren != car.end() && siren->is_object()) {
        Read(*siren, where, "SirenActive", t.sirenActive);
        for (const json& light : siren->value("lights", json::array())) {
            TrafficVehicleTemplate::SirenLight l;
            l.position = ReadVector(light, "position", l.position);
            l.color = ToColor(light.value("color", json()), l.color);
            Read(light, where, "start", l.start);
            Read(light, where, "end", l.end);
            Read(light, where, "wait", l.wait);
            t.sirenLights.push_back(l);
        }
    }
    return t;
}

}  // namespace

// Applies the settings first, then rebuilds the template list. A document that was read but lacks
// a section still counts as success.
bool TrafficContentFile::Load(const std::string& path, TrafficLaneManagerRuntime& runtime,
                              std::vector<TrafficVehicleTemplate>& templates, std::string& error) {
    auto document = engine::Json::ReadFile(path);
    if (!document) {
        error = document.error();
        return false;
    }
    const json& root = *document;
    if (root.contains("settings") && root["settings"].is_object()) ReadSettings(root["settings"], runtime);
    // Cleared after the read has succeeded, so a failed read leaves the caller's list as it was.
    templates.clear();
    if (root.contains("templates") && root["templates"].is_array()) {
        for (const json& car : root["templates"]) {
            // Entries that are not objects are skipped, so later templates move up: a template's
            // index in the list can be lower than its index in the array.
            if (car.is_object()) templates.push_back(ReadTemplate(car));
        }
    }
    return true;
}
