/*
 * Builds the table of layers, tags, navigation agents and ignored layer pairs. Load starts from
 * Defaults and overwrites only what the JSON document supplies, so a key left out keeps its
 * built-in value. Layer names go to the engine as soon as they are known, because later sections
 * refer to layers by name. Collision pairs and agent settings are only stored while loading;
 * ApplyCollisionMatrix and RoadAgentSettings push them into the physics and navigation worlds when
 * called.
 */
#include "world/WorldLayers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/codec/Json.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using nlohmann::json;

// The keys of layers.json "objects", in Kind order.
constexpr const char* kKindKeys[WorldLayers::KindCount] = {"roadSurface", "kerb",        "terrain", "ramp",
                                                           "building",    "waterVolume", "prop",    "detail"};

}  // namespace

WorldLayers WorldLayers::Defaults() {
    WorldLayers layers;
    layers.layerNames_ = {{0, "Default"},    {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},
                          {5, "UI"},         {8, "Player"},        {9, "Bike"},           {10, "Road"},
                          {11, "Traffic"},   {12, "Obstacle"},     {13, "Props"},         {14, "Collectable"},
                          {15, "Buildings"}, {16, "Terrain"},      {17, "Details"}};
    // Indexed by Kind, so the order must follow the enum: entry 0 is RoadSurface on layer 10,
    // entry 4 is Building on layer 15.
    layers.placements_ = {Placement{10, "street"}, Placement{10, "pavement"}, Placement{16, "grass"},
                          Placement{10, "ramp"},   Placement{15, "Untagged"}, Placement{4, "Water"},
                          Placement{13, "Prop"},   Placement{17, "Untagged"}};
    layers.agentTypes_ = {{"Humanoid", 0.5f}, {"RoadOnly", 1.0f}};
    layers.roadArea_ = 3;
    layers.Register();
    return layers;
}

WorldLayers WorldLayers::Load(const std::string& path) {
    WorldLayers layers = Defaults();
    auto document = engine::Json::ReadFile(path);
    if (!document) {
        engine::Log::Error("World layers: {}; using the built-in layers.", document.error());
        return layers;
    }
    try {
        if (const auto list = document->find("layers"); list != document->end()) {
            // Collected apart from the table, so an entry that throws halfway leaves the built-in
            // names in place.
            std::vector<LayerName> names;
            for (const json& entry : list->get<std::vector<json>>()) {
                names.push_back({entry.at("index").get<int>(), entry.at("name").get<std::string>()});
            }
            layers.layerNames_ = std::move(names);
            // Must come before the NameToLayer calls below, which would otherwise not know names
            // that only the file defines.
            layers.Register();
        }
        // value() returns a temporary; binding it to a const reference keeps it alive to the end
        // of the try block.
        const json& objects = document->value("objects", json::object());
        for (int kind = 0; kind < KindCount; ++kind) {
            const auto entry = objects.find(kKindKeys[kind]);
            if (entry == objects.end()) continue;
            Placement& placement = layers.placements_[static_cast<size_t>(kind)];
            if (const auto layer = entry->find("layer"); layer != entry->end()) {
                const int index = engine::Layers::NameToLayer(layer->get<std::string>());
                // A negative index means the name is unknown; the kind then keeps its earlier
                // layer, while its tag is still read.
                if (index >= 0) {
                    placement.layer = index;
                } else {
                    engine::Log::Error("World layers: {} places \"{}\" on the unknown layer \"{}\".", path,
                                       kKindKeys[kind], layer->get<std::string>());
                }
            }
            if (const auto tag = entry->find("tag"); tag != entry->end())
                placement.tag = tag->get<std::string>();
        }
        const json& navigation = document->value("navigation", json::object());
        if (const auto agents = navigation.find("agentTypes"); agents != navigation.end()) {
            for (const json& agent : *agents) {
                const int index = agent.at("index").get<int>();
                // Bounds the resize below, so a stray index cannot blow up the table.
                if (index < 0 || index > 31) continue;
                // Index 4 on the two built-in entries grows the table to five; entries 2 and 3 get
                // an empty name and radius 0.5 unless the file fills them too.
                if (static_cast<int>(layers.agentTypes_.size()) <= index)
                    layers.agentTypes_.resize(index + 1);
                layers.agentTypes_[index] = {agent.at("name").get<std::string>(),
                                             agent.value("radius", 0.5f)};
            }
        }
        const json& matrix = document->value("collisionMatrix", json::object());
        for (const json& pair : matrix.value("ignore", json::array())) {
            const auto first = pair.at(0).get<std::string>(), second = pair.at(1).get<std::string>();
            const int a = engine::Layers::NameToLayer(first), b = engine::Layers::NameToLayer(second);
            // One bad pair is logged and skipped; the pairs after it still count.
            if (a < 0 || b < 0) {
                engine::Log::Error("World layers: {} keeps apart \"{}\" and \"{}\", but one is not a layer.",
                                   path, first, second);
                continue;
            }
            layers.ignoredPairs_.emplace_back(a, b);
        }
        if (const auto areas = navigation.find("areas"); areas != navigation.end()) {
            for (const json& area : *areas) {
                if (area.at("name").get<std::string>() == "Road") {
                    // Clamped before the narrowing cast: 20 becomes 15 and -1 becomes 0, where a
                    // plain cast would turn -1 into 255.
                    layers.roadArea_ = static_cast<uint8_t>(std::clamp(area.at("index").get<int>(), 0, 15));
                }
            }
        }
    } catch (const json::exception& error) {
        // Whatever was stored before the exception stays, so the result can mix file values with
        // built-in ones.
        engine::Log::Error("World layers: {} is malformed ({}); the rest of it is ignored.", path,
                           error.what());
    }
    return layers;
}

// Only switches collisions off; it does not switch a pair back on, so pairs ignored by an earlier
// table stay ignored. Call it once the physics world exists.
void WorldLayers::ApplyCollisionMatrix() const {
    if (!engine::PhysicsWorld::Current()) return;
    for (const auto& [a, b] : ignoredPairs_) engine::Physics::IgnoreLayerCollision(a, b, true);
}

// The layer comes from the kind and the tag from the surface itself. With the built-in table Sand
// gives layer 16 with the tag "Sand", not the "grass" tag that the Terrain placement holds.
WorldLayers::Placement WorldLayers::OfSurface(CityMap::Surface surface) const {
    Kind kind = Kind::Terrain;
    switch (surface) {
        case CityMap::Surface::Street:
            kind = Kind::RoadSurface;
            break;
        case CityMap::Surface::Pavement:
            kind = Kind::Kerb;
            break;
        case CityMap::Surface::Ramp:
            kind = Kind::Ramp;
            break;
        case CityMap::Surface::Grass:
        case CityMap::Surface::Sand:
        case CityMap::Surface::Dirt:
            break;
    }
    return {Of(kind).layer, CityMap::SurfaceTag(surface)};
}

engine::NavMeshBuildSettings WorldLayers::RoadAgentSettings() const {
    // At least two rounds, so the slot at roadAgentIndex 1 is made even if the table is shorter.
    const int count = std::max(static_cast<int>(agentTypes_.size()), roadAgentIndex + 1);
    for (int index = 0; index < count; ++index) {
        while (engine::NavMesh::GetSettingsCount() <= index) {
            // A negative id means nothing was created; returning here also keeps the while loop
            // from spinning forever on a count that does not grow.
            if (engine::NavMesh::CreateSettings().agentTypeID < 0)
                return engine::NavMesh::GetSettingsByIndex(index);
        }
        // Changes the radius on a copy of the current settings and writes that back, so the other
        // fields keep their values.
        engine::NavMeshBuildSettings settings = engine::NavMesh::GetSettingsByIndex(index);
        if (index < static_cast<int>(agentTypes_.size())) settings.agentRadius = agentTypes_[index].radius;
        engine::NavMesh::UpdateSettings(settings);
    }
    return engine::NavMesh::GetSettingsByIndex(roadAgentIndex);
}

// Touches only the listed indices; it does not clear names registered earlier for other ones.
void WorldLayers::Register() const {
    for (const LayerName& layer : layerNames_) engine::Layers::SetName(layer.index, layer.name);
}
