/*
 * Reads the garage's measures, colours, lights and marker poses from the "garage" entry of a JSON
 * file and builds the room from them. Load falls back as a whole: an unreadable file or a
 * malformed entry gives the built-in set, not a mixture. Build takes such a set and creates the
 * floor, turntable, walls, ceiling, lights and two markers in the root's local space. Only the
 * floor gets a collider, and its layer comes from the road surface's placement. The result points
 * to the floor and the markers, which stay parented to the root.
 */
#include "world/GarageBuilder.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/codec/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

namespace {

constexpr float kWallThickness = 0.2f;
constexpr float kTurntableThickness = 0.02f;

// A missing element or one that is not a number throws, and Load answers that with the built-in
// set.
Vector3 ReadVector(const json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>()};
}
// The fourth number is optional: [1, 0.5, 0] is read with an alpha of 1.
engine::Color ReadColor(const json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>(),
            value.size() > 3 ? value.at(3).get<float>() : 1.0f};
}
// Each half is optional and keeps the fallback's value when its key is absent. A half that is
// present but malformed throws.
GarageBuilder::Pose ReadPose(const json& value, const GarageBuilder::Pose& fallback) {
    return {value.contains("position") ? ReadVector(value["position"]) : fallback.position,
            value.contains("euler") ? ReadVector(value["euler"]) : fallback.euler};
}

GarageBuilder::LightData ReadLight(const json& value) {
    GarageBuilder::LightData light;
    const std::string type = value.at("type").get<std::string>();
    using Type = engine::Light::Type;
    // The key itself is required, but text other than "directional" or "spot" gives a point light.
    light.type = type == "directional" ? Type::Directional : type == "spot" ? Type::Spot : Type::Point;
    light.pose = ReadPose(value, {});
    if (value.contains("color")) light.color = ReadColor(value["color"]);
    light.intensity = value.value("intensity", 1.0f);
    light.range = value.value("range", 10.0f);
    light.spotAngle = value.value("angle", light.spotAngle);
    return light;
}

std::vector<GarageBuilder::LightData> DefaultLights() {
    using Type = engine::Light::Type;
    // The directional light leaves its position at the default, since only its rotation matters.
    // Only the spot light names a cone angle; the others keep the member's default.
    return {{Type::Directional, {{}, {50, -30, 0}}, {1.0f, 0.97f, 0.92f, 1}, 1.0f, 10},
            {Type::Point, {{0, 2.5f, 3.5f}, {}}, {1.0f, 0.95f, 0.9f, 1}, 2.0f, 12},
            {Type::Point, {{-4, 3.0f, -3}, {}}, {0.6f, 0.75f, 1.0f, 1}, 1.5f, 12},
            {Type::Spot, {{0, 6.0f, 0}, {90, 0, 0}}, {1, 1, 1, 1}, 3.0f, 12, 60}};
}

// Draws a mesh with a material of its own and marks the renderer static, so the object should stay
// where it is put. No collider is added; a caller that needs one adds it to the returned object,
// as Build does for the floor.
GameObject* Solid(const char* name, engine::Transform& parent, std::shared_ptr<engine::Mesh> mesh,
                  engine::Color color, Vector3 position, float smoothness = 0) {
    GameObject* object = GameObject::Create(name, &parent);
    object->transform().SetLocalPosition(position);
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Lit, name);
    material->SetColor(color);
    material->smoothness = smoothness;
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetSharedMaterial(std::move(material));
    renderer->SetStatic(true);
    return object;
}

}  // namespace

GarageBuilder::Set GarageBuilder::Load(const std::string& mapsPath) {
    Set set;
    set.lights = DefaultLights();
    auto document = engine::Json::ReadFile(mapsPath);
    if (!document) {
        engine::Log::Error("Garage: {}; the built-in set is used.", document.error());
        return set;
    }
    // Values go into a copy, so an exception halfway leaves `set` whole. A file with a good floor
    // but malformed walls therefore gives the built-in floor too.
    Set read = set;
    try {
        const json& garage = document->at("garage");
        const json& floor = garage.at("floor");
        // Position, size and colour are required and throw when absent, whereas the tag,
        // smoothness and turntable entries keep their built-in values.
        read.floorTop = ReadVector(floor.at("position"));
        read.floorSize = ReadVector(floor.at("size"));
        read.floorColor = ReadColor(floor.at("color"));
        read.floorTag = floor.value("tag", read.floorTag);
        read.floorSmoothness = floor.value("smoothness", read.floorSmoothness);
        read.turntableRadius = floor.value("turntableRadius", read.turntableRadius);
        if (floor.contains("turntableColor")) read.turntableColor = ReadColor(floor["turntableColor"]);
        const json& walls = garage.at("walls");
        read.roomSize = ReadVector(walls.at("size"));
        read.wallColor = ReadColor(walls.at("color"));
        // The file's list replaces the built-in lights and does not add to them, so an empty list
        // gives a room without lights.
        read.lights.clear();
        for (const json& light : garage.at("lights")) read.lights.push_back(ReadLight(light));
        // This key must exist, though either half of its pose may be absent. The rider's spawn
        // below may be left out altogether.
        read.showroomCameraTarget = ReadPose(garage.at("showroomCameraTarget"), read.showroomCameraTarget);
        if (garage.contains("riderSelectSpawn"))
            read.riderSelectSpawn = ReadPose(garage["riderSelectSpawn"], read.riderSelectSpawn);
    } catch (const json::exception& error) {
        engine::Log::Error("Garage: {} \"garage\" is malformed ({}); the built-in set is used.", mapsPath,
                           error.what());
        return set;
    }
    return read;
}

GarageBuilder::Result GarageBuilder::Build(const Set& set, engine::Transform& root,
                                           const WorldLayers& layers) {
    // Held until Build returns, so it spans the creation of every object below.
    engine::Runtime::AwakeBatch batch;
    Result result;
    const WorldLayers::Placement ground = layers.Of(WorldLayers::Kind::RoadSurface);

    // floorTop is the height of the surface, while the box is placed by its centre, so it is
    // lowered by half its thickness: a floor 0.2 thick with its top at 0 is centred at -0.1.
    GameObject* floor =
        Solid("Showroom Floor", root, engine::ProceduralMesh::Box(set.floorSize), set.floorColor,
              set.floorTop - Vector3{0, set.floorSize.y * 0.5f, 0}, set.floorSmoothness);
    floor->SetLayer(ground.layer);
    floor->tag = set.floorTag;
    // The same size as the drawn box, so the solid surface and the visible one coincide.
    floor->AddComponent<engine::BoxCollider>()->SetSize(set.floorSize);
    result.floor = floor;
    // Raised by half its thickness, 0.01, so that its underside rests on the floor.
    Solid("Turntable", root, engine::ProceduralMesh::Cylinder(set.turntableRadius, kTurntableThickness, 48),
          set.turntableColor, set.floorTop + Vector3{0, kTurntableThickness * 0.5f, 0});

    // Four walls and a ceiling round the floor.
    const Vector3 room = set.roomSize;
    // Walls start at the floor's surface, so their centre is half the room's height above it.
    const Vector3 middle = set.floorTop + Vector3{0, room.y * 0.5f, 0};
    // North and south walls run along x and are thin in z, east and west the other way round. Each
    // is centred on the room's boundary, so half its thickness, 0.1, reaches into the room.
    const Vector3 alongX{room.x, room.y, kWallThickness}, alongZ{kWallThickness, room.y, room.z};
    Solid("Wall North", root, engine::ProceduralMesh::Box(alongX), set.wallColor,
          middle + Vector3{0, 0, room.z * 0.5f});
    Solid("Wall South", root, engine::ProceduralMesh::Box(alongX), set.wallColor,
          middle - Vector3{0, 0, room.z * 0.5f});
    Solid("Wall East", root, engine::ProceduralMesh::Box(alongZ), set.wallColor,
          middle + Vector3{room.x * 0.5f, 0, 0});
    Solid("Wall West", root, engine::ProceduralMesh::Box(alongZ), set.wallColor,
          middle - Vector3{room.x * 0.5f, 0, 0});
    // Centred at the full room height, so it too reaches 0.1 down into the room and overlaps the
    // tops of the walls.
    Solid("Ceiling", root, engine::ProceduralMesh::Box({room.x, kWallThickness, room.z}), set.wallColor,
          set.floorTop + Vector3{0, room.y, 0});

    for (size_t i = 0; i < set.lights.size(); ++i) {
        const LightData& data = set.lights[i];
        GameObject* object = GameObject::Create("Light " + std::to_string(i), &root);
        object->transform().SetLocalPosition(data.pose.position);
        object->transform().SetLocalRotation(engine::Quaternion::Euler(data.pose.euler));
        auto* light = object->AddComponent<engine::Light>();
        light->type = data.type;
        light->color = data.color;
        light->intensity = data.intensity;
        light->range = data.range;
        // Copied for every type of light, since the data holds a value whether or not the type
        // uses it.
        light->spotAngle = data.spotAngle;
    }

    // Makes an empty object that only marks a pose. The returned transform belongs to that object,
    // so the pointer is good only while the object under the root exists.
    auto place = [&root](const char* name, const Pose& pose) {
        engine::Transform& point = GameObject::Create(name, &root)->transform();
        point.SetLocalPosition(pose.position);
        point.SetLocalRotation(engine::Quaternion::Euler(pose.euler));
        return &point;
    };
    result.showroomCameraTarget = place("Showroom Camera Target", set.showroomCameraTarget);
    result.riderSelectSpawn = place("Rider Select Spawn", set.riderSelectSpawn);
    return result;
}
