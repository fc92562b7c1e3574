#include "world/CityWorldBuilder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Runtime.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityAtmosphere.h"
#include "world/CityBuildingMesher.h"
#include "world/CityChunkGrid.h"
#include "world/CityChunkRenderers.h"
#include "world/CityGroundMesher.h"
#include "world/CityMarkingMesher.h"
#include "world/CityMaterials.h"
#include "world/CityPropFactory.h"
#include "world/CityRampMesher.h"
#include "world/CityRoadMesher.h"
#include "world/CitySceneryMesher.h"

using engine::GameObject;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;

namespace {

constexpr const char* kLayerNames[CityChunkGrid::LayerCount] = {
    "Street",    "Pavement",   "Grass", "Sand",    "Dirt",    "Ramps",
    "Buildings", "Structures", "Water", "Facades", "Scenery", "Details"};
constexpr float kPropReach = 1;  // props are small: copied when within the wrap margin of an edge

Vector3 V(const CityMap::Vec3& v) {
    return {v.x, v.y, v.z};
}

WorldLayers::Placement PlacementOf(Layer layer, const WorldLayers& layers) {
    switch (layer) {
        case Layer::Buildings:
        case Layer::Structures:
        case Layer::Facades:
        case Layer::Scenery:
            return layers.Of(WorldLayers::Kind::Building);
        case Layer::Details:
            return layers.Of(WorldLayers::Kind::Detail);
        case Layer::Water:
            return layers.Of(WorldLayers::Kind::WaterVolume);
        default:
            return layers.OfSurface(static_cast<CityMap::Surface>(layer));
    }
}

// Flat ground and water lie under everything: they take shadows but need cast none.
bool CastsShadows(Layer layer) {
    return layer == Layer::Buildings || layer == Layer::Structures || layer == Layer::Facades ||
           layer == Layer::Scenery || layer == Layer::Details || layer == Layer::Ramp;
}

// One surface of one chunk as every copy of the chunk shows it.
struct SurfaceParts {
    Layer layer;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<const engine::CollisionMesh> collision;
};

class ChunkPlacer {
public:
    ChunkPlacer(const CityMap& city, const WorldLayers& layers, engine::Transform& parent, bool merge,
                CityWorldBuilder::Result& result)
        : city_(city), layers_(layers), parent_(parent), merge_(merge), result_(result) {}

    const CityMaterials& materials() const { return materials_; }

    void Place(const CityChunkGrid::Chunk& chunk) {
        Vector3 min, max;
        if (!chunk.Extent(min, max)) return;
        const std::string name = "Chunk " + std::to_string(chunk.column) + "," + std::to_string(chunk.row);
        const Vector3 centre = (min + max) * 0.5f;
        const float reach = std::max(max.x - min.x, max.z - min.z) * 0.5f;
        std::array<CityMap::Vec3, 4> offsets;
        const int count = city_.WrapOffsets(centre.x, centre.z, reach, offsets);
        std::vector<SurfaceParts> parts;
        std::vector<CityChunkRenderers::Surface> merged;
        for (int i = 0; i < CityChunkGrid::LayerCount; ++i) {
            const Layer layer = static_cast<Layer>(i);
            const CityMeshBatch& batch = chunk[layer];
            if (batch.empty()) continue;  // water volumes always come with their surface
            SurfaceParts part{layer, nullptr, batch.hasCollision() ? batch.collisionMesh() : nullptr};
            if (batch.hasRender()) {
                result_.renderTriangles += batch.renderTriangleCount();
                // Water is blended, drawn back to front chunk by chunk: it keeps a renderer per chunk.
                if (merge_ && layer != Layer::Water)
                    merged.push_back({&batch, materials_.For(layer), PlacementOf(layer, layers_).layer,
                                      CastsShadows(layer)});
                else
                    part.mesh = batch.ToMesh(name + " " + kLayerNames[i]);
            }
            parts.push_back(std::move(part));
        }
        std::vector<Vector3> copies;
        for (int o = 0; o < count; ++o) copies.push_back(V(offsets[o]));
        chunkRenderers_.AddChunk(merged, copies);
        for (int o = 0; o < count; ++o) {
            const Vector3 offset = V(offsets[o]);
            GameObject* object = GameObject::Create(o == 0 ? name : name + " (wrapped)", &parent_);
            object->transform().SetLocalPosition(chunk.origin + offset);
            for (const SurfaceParts& part : parts) AddSurface(*object, part, chunk);
            ++result_.chunkObjects;
        }
    }

    void AddSurface(GameObject& chunkObject, const SurfaceParts& part, const CityChunkGrid::Chunk& chunk) {
        const WorldLayers::Placement placement = PlacementOf(part.layer, layers_);
        GameObject* object =
            GameObject::Create(kLayerNames[static_cast<int>(part.layer)], &chunkObject.transform());
        object->SetLayer(placement.layer);
        object->tag = placement.tag;
        if (part.mesh) {
            auto* renderer = object->AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(part.mesh);
            renderer->SetSharedMaterial(materials_.For(part.layer));
            renderer->SetStatic(true);
            renderer->castShadows = CastsShadows(part.layer);
            ++result_.renderers;
        }
        if (part.collision) {
            object->AddComponent<engine::MeshCollider>()->SetMesh(part.collision);
            ++result_.meshColliders;
        }
        if (part.layer != Layer::Water) return;
        for (const CityChunkGrid::WaterVolume& volume : chunk.water) {
            auto* trigger = object->AddComponent<engine::BoxCollider>();
            trigger->SetIsTrigger(true);
            trigger->SetCenter(volume.center - chunk.origin);
            trigger->SetSize(volume.size);
            ++result_.waterTriggers;
        }
    }

    // The merged surfaces' renderers, once every chunk is in.
    void PlaceChunkRenderers() { result_.chunkedRenderers = chunkRenderers_.Place(parent_); }

private:
    const CityMap& city_;
    const WorldLayers& layers_;
    engine::Transform& parent_;
    bool merge_;
    CityWorldBuilder::Result& result_;
    CityMaterials materials_;
    CityChunkRenderers chunkRenderers_;
};

void PlaceStuntJumps(const CityMap& city, engine::Transform& mapRoot, CityWorldBuilder::Result& result) {
    GameObject* group = GameObject::Create("Stunt Jumps", &mapRoot);
    for (const CityMap::Collectable& collectable : city.collectables) {
        if (collectable.type != 2 || collectable.rampIndex < 0 ||
            collectable.rampIndex >= static_cast<int>(city.ramps.size())) {
            continue;
        }
        const CityMap::Ramp& ramp = city.ramps[static_cast<size_t>(collectable.rampIndex)];
        GameObject* point =
            GameObject::Create("Stunt Jump " + std::to_string(collectable.id), &group->transform());
        point->transform().SetPositionAndRotation(V(collectable.position),
                                                  engine::Quaternion::Euler(0, ramp.yaw, 0));
        result.stuntJumps.push_back({collectable.id, collectable.rampIndex, &point->transform()});
    }
}

void PlaceProps(const CityMap& city, const CityPropFactory& factory, engine::Transform& parent,
                CityWorldBuilder::Result& result) {
    std::array<CityMap::Vec3, 4> offsets;
    for (const CityMap::Prop& prop : city.props) {
        const int count = city.WrapOffsets(prop.position.x, prop.position.z, kPropReach, offsets);
        for (int o = 0; o < count; ++o)
            result.props.emplace_back(factory.Create(prop, V(offsets[o]), parent));
    }
}

void AddNavigation(const CityMap& city, engine::Transform& mapRoot, const WorldLayers& layers,
                   const CityWorldBuilder::Settings& settings, CityWorldBuilder::Result& result) {
    if (!engine::NavigationWorld::Current()) {
        engine::Log::Warning("City '{}': no navigation world, so no road navigation mesh.", city.name);
        return;
    }
    engine::NavMeshBuildSettings agent = layers.RoadAgentSettings();
    agent.voxelSize = settings.navVoxelSize;
    engine::NavMeshGeometry geometry = CityNavMesh::RoadGeometry(city, layers.roadArea());
    if (settings.navMeshWhenShown) {
        auto* component = mapRoot.gameObject().AddComponent<CityNavMesh>();
        component->BuildWhenShown({std::move(geometry), agent, settings.navCachePath});
        result.navMesh = component;
        return;
    }
    std::shared_ptr<engine::NavMeshData> data =
        settings.navCachePath.empty()
            ? engine::NavMeshBuilder::Build(geometry, agent)
            : engine::NavMeshBuilder::BuildCached(geometry, agent, settings.navCachePath);
    if (!data) {
        engine::Log::Error("City '{}': the road navigation mesh could not be built.", city.name);
        return;
    }
    auto* component = mapRoot.gameObject().AddComponent<CityNavMesh>();
    component->data = std::move(data);
    result.navMesh = component;
}

}  // namespace

CityWorldBuilder::Result CityWorldBuilder::Build(const CityMap& city, engine::Transform& mapRoot,
                                                 engine::Transform& frozenPropParent,
                                                 const WorldLayers& layers, const Settings& settings) {
    Result result;
    CityChunkGrid grid(city.size, settings.chunkSize);
    CityGroundMesher::Build(city, grid);
    CityRoadMesher::Build(city, grid);
    CityMarkingMesher::Build(city, grid);
    CityRampMesher::Build(city, grid);
    CityBuildingMesher::Build(city, grid);
    CitySceneryMesher::Build(city, grid);

    engine::Runtime::AwakeBatch batch;
    CityAtmosphere::AddTo(mapRoot.gameObject());
    GameObject* cityObject = GameObject::Create("City", &mapRoot);
    ChunkPlacer placer(city, layers, cityObject->transform(), settings.mergeChunkRenderers, result);
    for (const CityChunkGrid::Chunk& chunk : grid.chunks()) placer.Place(chunk);
    placer.PlaceChunkRenderers();
    PlaceStuntJumps(city, mapRoot, result);
    PlaceProps(city, CityPropFactory(placer.materials().props(), layers.Of(WorldLayers::Kind::Prop)),
               frozenPropParent, result);
    if (settings.buildNavMesh) AddNavigation(city, mapRoot, layers, settings, result);
    return result;
}
