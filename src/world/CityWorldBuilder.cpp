/*
 * Turns a city description into scene objects in two stages that hand over through member lists.
 * MakeGeometry lets the meshers fill one local chunk grid, then boils it down to prepared chunks,
 * merged renderers, prop placements and road geometry. Place works through those lists with a
 * cursor that survives between calls, chunks first and props after them, and finishes with the
 * things that exist once per city. MakeGeometry must have finished before the first Place, because
 * Place takes its amount of work from the sizes of the lists. An atomic step counter runs through
 * both stages and feeds progress.
 */
#include "world/CityWorldBuilder.h"

#include <algorithm>
#include <array>
#include <limits>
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

// Indexed by the numeric value of Layer, so the order here must follow the enum; a layer added or
// moved there needs the same change here.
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
            // The remaining layers, ramps included, are cast straight to a map surface, so their
            // numeric values must agree with CityMap::Surface. A new layer that is not a surface
            // needs a case of its own above.
            return layers.OfSurface(static_cast<CityMap::Surface>(layer));
    }
}

// Flat ground and water lie under everything: they take shadows but need cast none.
bool CastsShadows(Layer layer) {
    return layer == Layer::Buildings || layer == Layer::Structures || layer == Layer::Facades ||
           layer == Layer::Scenery || layer == Layer::Details || layer == Layer::Ramp;
}

// The collision part of a batch with its search structures built, ready to join the world.
std::shared_ptr<const engine::CollisionMesh> PreparedCollision(const CityMeshBatch& batch) {
    if (!batch.hasCollision()) return nullptr;
    // Prepare changes the mesh, while the batch is const here, so it runs on a copy. The copy is
    // shared by pointer among the chunk's wrapped copies, so the search structures are built once
    // per surface.
    auto mesh = std::make_shared<engine::CollisionMesh>(*batch.collisionMesh());
    mesh->Prepare();
    return mesh;
}

// Adds one empty object per usable jump: the position comes from the collectable, the heading from
// the yaw of the ramp it refers to. Jumps get no copies across the wrap edges.
void PlaceStuntJumps(const CityMap& city, engine::Transform& mapRoot, CityWorldBuilder::Result& result) {
    GameObject* group = GameObject::Create("Stunt Jumps", &mapRoot);
    for (const CityMap::Collectable& collectable : city.collectables) {
        // The index is checked against the ramp list before it is used below; a collectable with
        // no ramp, or with an index past the end, is passed over without a message.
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

// Attaches the road navigation to the map root, either by leaving the build to the component or by
// building or loading the data right here, which holds up the caller until it is done. On a
// failure it logs and leaves result.navMesh null, and the rest of the city stands without it.
void AddNavigation(const CityMap& city, engine::NavMeshGeometry geometry, engine::Transform& mapRoot,
                   const WorldLayers& layers, const CityWorldBuilder::Settings& settings,
                   CityWorldBuilder::Result& result) {
    if (!engine::NavigationWorld::Current()) {
        engine::Log::Warning("City '{}': no navigation world, so no road navigation mesh.", city.name);
        return;
    }
    engine::NavMeshBuildSettings agent = layers.RoadAgentSettings();
    agent.voxelSize = settings.navVoxelSize;
    if (settings.navMeshWhenShown) {
        auto* component = mapRoot.gameObject().AddComponent<CityNavMesh>();
        // The geometry is moved into the component, which needs it after this function and the
        // builder are gone.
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

// The geometry half's steps, for the progress: the six meshers, the materials, the chunks' meshes
// and collision structures, the props' places and the road geometry.
constexpr int kGeometrySteps = 9;
// How much of the whole the geometry half counts for: it is most of the work.
constexpr float kGeometryShare = 0.75f;

}  // namespace

CityWorldBuilder::CityWorldBuilder(const CityMap& city, WorldLayers layers, Settings settings)
    : city_(city), layers_(std::move(layers)), settings_(std::move(settings)) {}

// Defined here rather than in the header because the unique_ptr members point to types the header
// only declares, and deleting them needs the full types.
CityWorldBuilder::~CityWorldBuilder() = default;

// Appends to member lists and counts steps, so a second run would double the chunks and upset the
// progress. The number of step calls must equal kGeometrySteps.
void CityWorldBuilder::MakeGeometry() {
    CityChunkGrid grid(city_.size, settings_.chunkSize);
    const auto step = [this](auto&& work) {
        work();
        // Counted only after the work, with release order: a thread that reads the count with
        // acquire also sees what the finished steps wrote, such as the list sizes progress divides
        // by.
        stepsDone_.fetch_add(1, std::memory_order_release);
    };
    step([&] { CityGroundMesher::Build(city_, grid); });
    step([&] { CityRoadMesher::Build(city_, grid); });
    step([&] { CityMarkingMesher::Build(city_, grid); });
    step([&] { CityRampMesher::Build(city_, grid); });
    step([&] { CityBuildingMesher::Build(city_, grid); });
    step([&] { CitySceneryMesher::Build(city_, grid); });
    // The materials come before the chunk step, which asks them for the material of each merged
    // surface.
    step([&] {
        materials_ = std::make_unique<CityMaterials>();
        CityAtmosphere::CloudTexture();
    });
    step([&] {
        chunkRenderers_ = std::make_unique<CityChunkRenderers>();
        std::vector<CityChunkRenderers::Surface> merged;
        for (const CityChunkGrid::Chunk& chunk : grid.chunks()) {
            Vector3 min, max;
            // A chunk without any extent has nothing to show or collide with, so it gets no entry
            // and no scene object.
            if (!chunk.Extent(min, max)) continue;
            PreparedChunk& prepared = chunks_.emplace_back();
            prepared.name = "Chunk " + std::to_string(chunk.column) + "," + std::to_string(chunk.row);
            prepared.origin = chunk.origin;
            prepared.water = chunk.water;
            for (int i = 0; i < CityChunkGrid::LayerCount; ++i) {
                const Layer layer = static_cast<Layer>(i);
                const CityMeshBatch& batch = chunk[layer];
                if (batch.empty()) continue;  // water volumes always come with their surface
                // The mesh stays null when the surface is merged or has nothing to draw; the part
                // is still kept, since it carries the collision and, for water, leads to the
                // triggers.
                PreparedChunk::Surface part{i, nullptr, PreparedCollision(batch)};
                if (batch.hasRender()) {
                    result_.renderTriangles += batch.renderTriangleCount();
                    // Water is blended, drawn back to front chunk by chunk: it keeps a renderer per chunk.
                    if (settings_.mergeChunkRenderers && layer != Layer::Water)
                        merged.push_back({&batch, materials_->For(layer), PlacementOf(layer, layers_).layer,
                                          CastsShadows(layer)});
                    else
                        part.mesh = batch.ToMesh(prepared.name + " " + kLayerNames[i]);
                }
                prepared.parts.push_back(std::move(part));
            }
            const Vector3 centre = (min + max) * 0.5f;
            // Half the longer side, so a square about the centre covers the whole extent: a chunk
            // 250 by 180 gives a reach of 125. The shorter side is overestimated, which can only
            // add a copy, not lose one.
            const float reach = std::max(max.x - min.x, max.z - min.z) * 0.5f;
            prepared.copies = city_.WrapOffsets(centre.x, centre.z, reach, prepared.offsets);
            std::vector<Vector3> copies;
            for (int o = 0; o < prepared.copies; ++o) copies.push_back(V(prepared.offsets[o]));
            chunkRenderers_->AddChunk(merged, copies);
            merged.clear();
        }
        // The merged entries point at batches inside the local grid, so the meshes are made here,
        // before the grid goes out of scope.
        chunkRenderers_->MakeMeshes();
    });
    step([&] {
        std::array<CityMap::Vec3, 4> offsets;
        for (size_t p = 0; p < city_.props.size(); ++p) {
            const CityMap::Prop& prop = city_.props[p];
            const int count = city_.WrapOffsets(prop.position.x, prop.position.z, kPropReach, offsets);
            for (int o = 0; o < count; ++o) propPlacements_.push_back({p, V(offsets[o])});
        }
        if (settings_.buildNavMesh) navGeometry_ = CityNavMesh::RoadGeometry(city_, layers_.roadArea());
    });
}

// Resumes at nextStep_ and does at most `steps` pieces. With 10 chunks and 60 prop placements
// there are 10 + 3 pieces; at 4 steps a call, three calls return false after 12 pieces, and the
// fourth places the last props and the rest. Calls after that return true at once.
bool CityWorldBuilder::Place(engine::Transform& mapRoot, engine::Transform& frozenPropParent, int steps) {
    if (placed_) return true;
    engine::Runtime::AwakeBatch batch;
    if (!cityObject_) result_.city = cityObject_ = &GameObject::Create("City", &mapRoot)->transform();
    // Rounds up so a partly filled batch still gets a step: 60 placements give 84 / 25 = 3, and
    // none give 24 / 25 = 0.
    const size_t propSteps = (propPlacements_.size() + kPropsPerStep - 1) / kPropsPerStep;
    for (int done = 0; done < steps && nextStep_ < chunks_.size() + propSteps; ++done, ++nextStep_) {
        if (nextStep_ < chunks_.size()) {
            PlaceChunk(chunks_[nextStep_], *cityObject_);
        } else {
            PlaceProps(nextStep_ - chunks_.size(), frozenPropParent);
        }
        stepsDone_.fetch_add(1, std::memory_order_release);
    }
    if (nextStep_ < chunks_.size() + propSteps) return false;
    PlaceRest(mapRoot);
    placed_ = true;
    stepsDone_.fetch_add(1, std::memory_order_release);
    chunks_.clear();
    propPlacements_.clear();
    return true;
}

// Makes one object per wrap offset, the first standing for the chunk itself. Each copy has its own
// colliders and triggers but shares the mesh and collision data.
void CityWorldBuilder::PlaceChunk(const PreparedChunk& chunk, engine::Transform& parent) {
    for (int o = 0; o < chunk.copies; ++o) {
        const Vector3 offset = V(chunk.offsets[o]);
        GameObject* object = GameObject::Create(o == 0 ? chunk.name : chunk.name + " (wrapped)", &parent);
        object->transform().SetLocalPosition(chunk.origin + offset);
        for (const PreparedChunk::Surface& part : chunk.parts) AddSurface(*object, part, chunk);
        ++result_.chunkObjects;
    }
}

// Puts one surface on a child object of its own, because layer and tag belong to the object and
// differ between surfaces.
void CityWorldBuilder::AddSurface(GameObject& chunkObject, const PreparedChunk::Surface& part,
                                  const PreparedChunk& chunk) {
    const auto layer = static_cast<Layer>(part.layer);
    const WorldLayers::Placement placement = PlacementOf(layer, layers_);
    GameObject* object = GameObject::Create(kLayerNames[part.layer], &chunkObject.transform());
    object->SetLayer(placement.layer);
    object->tag = placement.tag;
    if (part.mesh) {
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(part.mesh);
        renderer->SetSharedMaterial(materials_->For(layer));
        renderer->SetStatic(true);
        renderer->castShadows = CastsShadows(layer);
        ++result_.renderers;
    }
    if (part.collision) {
        object->AddComponent<engine::MeshCollider>()->SetMesh(part.collision);
        ++result_.meshColliders;
    }
    if (layer != Layer::Water) return;
    for (const CityChunkGrid::WaterVolume& volume : chunk.water) {
        auto* trigger = object->AddComponent<engine::BoxCollider>();
        trigger->SetIsTrigger(true);
        // Volumes are given in city coordinates, but the collider sits on an object already moved
        // to the chunk's origin: a centre at x 300 in a chunk starting at 250 becomes 50. The wrap
        // offset comes from the parent.
        trigger->SetCenter(volume.center - chunk.origin);
        trigger->SetSize(volume.size);
        ++result_.waterTriggers;
    }
}

// Places one batch of props, counted from the first prop step. With 60 placements, step 2 covers
// 50 to 59, as the end is cut from 75 to 60.
void CityWorldBuilder::PlaceProps(size_t step, engine::Transform& parent) {
    if (!props_)
        props_ = std::make_unique<CityPropFactory>(materials_->props(), layers_.Of(WorldLayers::Kind::Prop));
    const size_t end = std::min(propPlacements_.size(), (step + 1) * kPropsPerStep);
    for (size_t i = step * kPropsPerStep; i < end; ++i) {
        const PropPlacement& placement = propPlacements_[i];
        result_.props.emplace_back(props_->Create(city_.props[placement.prop], placement.offset, parent));
    }
}

// Runs once, after the last chunk and prop. With merging on, the placed chunks have colliders but
// draw only their water until this point, since the merged renderers join the scene here.
void CityWorldBuilder::PlaceRest(engine::Transform& mapRoot) {
    result_.chunkedRenderers = chunkRenderers_->Place(*cityObject_);
    chunkRenderers_.reset();
    CityAtmosphere::AddTo(mapRoot.gameObject());
    PlaceStuntJumps(city_, mapRoot, result_);
    if (settings_.buildNavMesh)
        AddNavigation(city_, std::move(navGeometry_), mapRoot, layers_, settings_, result_);
}

// The geometry fills the first three quarters in nine equal parts, so 3 steps done give 0.25.
// Placing fills the last quarter: with 100 chunks and 60 prop placements there are 104 pieces, and
// 52 of them done give 0.75 + 0.25 * 52 / 104 = 0.875.
float CityWorldBuilder::progress() const {
    const int done = stepsDone_.load(std::memory_order_acquire);
    if (done < kGeometrySteps) return kGeometryShare * static_cast<float>(done) / kGeometrySteps;
    if (placed_) return 1;
    // Every chunk, every batch of props, then the rest.
    const size_t placing = chunks_.size() + (propPlacements_.size() + kPropsPerStep - 1) / kPropsPerStep + 1;
    return kGeometryShare +
           (1 - kGeometryShare) * static_cast<float>(done - kGeometrySteps) / static_cast<float>(placing);
}

CityWorldBuilder::Result CityWorldBuilder::Build(const CityMap& city, engine::Transform& mapRoot,
                                                 engine::Transform& frozenPropParent,
                                                 const WorldLayers& layers, const Settings& settings) {
    CityWorldBuilder builder(city, layers, settings);
    builder.MakeGeometry();
    // The step limit is the largest int, so this single call goes through to the end and its
    // return value can be ignored.
    builder.Place(mapRoot, frozenPropParent, std::numeric_limits<int>::max());
    return builder.result_;
}
