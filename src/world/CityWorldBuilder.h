// Turns a loaded city into its part of the game world, under the map's root object:
//  - the ground, roads with their paint, ramps, buildings with their facades, structures, street
//    furniture and nature, merged chunk by chunk into one static triangle-mesh collider per surface
//    where it collides (layers and tags from layers.json; each ground surface tagged as the bike's
//    surface list names it), and drawn by a few chunked renderers for the whole city, one per layer
//    and shadow casting with a sub-mesh per CityMaterials material (CityChunkRenderers),
//  - the city's daylight (CityAtmosphere: sun, sky, fog) on the map root,
//  - the water's surface and its trigger volumes tagged "Water",
//  - copies of the chunks near each wrap edge on the far side of it, sharing the chunks' meshes, so
//    the world goes on past the edge by the wrap margin (only the bike and the camera are shifted),
//  - a placement point per stunt jump where its trigger belongs (inside the ramp's airborne arc),
//  - the loose props, frozen and hidden, under the frozen-prop parent (copies near the edges too),
//  - the road-only navigation mesh, in play while the map is shown (see CityNavMesh).
// Objects wake once everything is in place, as stored scene data would.
//
// The work comes in two halves so that a city can be built while the game runs: MakeGeometry does
// everything that needs no scene (the meshes, the colliders' search structures, the materials and
// the road geometry) and may run on a worker thread; Place then puts the objects in the scene on
// the main thread, a few chunks at a time. Build does both at once.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/nav/NavMeshGeometry.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/render/Mesh.h"
#include "world/CityChunkGrid.h"
#include "world/CityNavMesh.h"
#include "world/WorldLayers.h"
#include "world/citymap/CityMap.h"

class CityChunkRenderers;
class CityMaterials;
class CityPropFactory;

class CityWorldBuilder {
public:
    struct Settings {
        float chunkSize = 250;
        bool buildNavMesh = true;
        // The road agent is a car: half-metre voxels keep the mesh true to the lanes and quick to build.
        float navVoxelSize = 0.5f;
        // When set, the navigation mesh is read from this file if it was built from the same city and
        // settings, and otherwise built and written there.
        std::string navCachePath;
        // Made on a worker thread when the map is first shown, instead of during the build.
        bool navMeshWhenShown = false;
        // The surfaces of all chunks merged into a few chunked renderers (one per layer and shadow
        // casting, a sub-mesh per material; each chunk still culled on its own). Off: a renderer per
        // surface and chunk, which draws the same pixels with many more draw calls.
        bool mergeChunkRenderers = true;
    };

    struct StuntJumpPoint {
        int collectableId = 0;
        int rampIndex = -1;
        engine::Handle<engine::Transform> point;
    };

    struct Result {
        int chunkObjects = 0;      // copies across the edges included
        int renderers = 0;         // one per surface and chunk copy drawn on its own (the water)
        int chunkedRenderers = 0;  // the merged surfaces
        int meshColliders = 0;
        int waterTriggers = 0;
        int renderTriangles = 0;                 // in the shared meshes, each counted once
        engine::Handle<engine::Transform> city;  // the parent of the chunk objects
        std::vector<engine::Handle<engine::GameObject>> props;
        std::vector<StuntJumpPoint> stuntJumps;
        engine::Handle<CityNavMesh> navMesh;  // null when no navigation mesh was built
    };

    // The whole city at once, on the main thread.
    static Result Build(const CityMap& city, engine::Transform& mapRoot, engine::Transform& frozenPropParent,
                        const WorldLayers& layers, const Settings& settings);

    // `city` must outlive the builder and stay unchanged while it works.
    CityWorldBuilder(const CityMap& city, WorldLayers layers, Settings settings);
    ~CityWorldBuilder();
    CityWorldBuilder(const CityWorldBuilder&) = delete;
    CityWorldBuilder& operator=(const CityWorldBuilder&) = delete;

    // The scene-free half, once, on any thread (but one at a time, before Place).
    void MakeGeometry();
    // Places up to `steps` more pieces under the roots, on the main thread, after MakeGeometry: a
    // chunk, or kPropsPerStep props, a step; the last call also the daylight, the stunt jumps and the
    // navigation. True once all is placed.
    bool Place(engine::Transform& mapRoot, engine::Transform& frozenPropParent, int steps);
    static constexpr size_t kPropsPerStep = 25;

    // How far the work has come, 0 to 1; may be read from any thread.
    float progress() const;
    const Result& result() const { return result_; }

private:
    struct PreparedChunk {
        // One surface as every copy of the chunk shows it.
        struct Surface {
            int layer = 0;  // a CityChunkGrid::Layer
            std::shared_ptr<engine::Mesh> mesh;
            std::shared_ptr<const engine::CollisionMesh> collision;
        };
        std::string name;
        engine::Vector3 origin;
        std::vector<Surface> parts;
        std::vector<CityChunkGrid::WaterVolume> water;
        std::array<CityMap::Vec3, 4> offsets;
        int copies = 0;
    };

    void PlaceChunk(const PreparedChunk& chunk, engine::Transform& parent);
    void AddSurface(engine::GameObject& chunkObject, const PreparedChunk::Surface& part,
                    const PreparedChunk& chunk);
    void PlaceProps(size_t step, engine::Transform& parent);
    void PlaceRest(engine::Transform& mapRoot);

    const CityMap& city_;
    const WorldLayers layers_;
    const Settings settings_;
    std::unique_ptr<CityMaterials> materials_;
    std::vector<PreparedChunk> chunks_;
    struct PropPlacement {
        size_t prop;  // in the city's props
        engine::Vector3 offset;
    };
    std::vector<PropPlacement> propPlacements_;  // every prop with its copies near the edges
    std::unique_ptr<CityPropFactory> props_;
    std::unique_ptr<CityChunkRenderers> chunkRenderers_;  // the merged surfaces, until placed
    engine::NavMeshGeometry navGeometry_;
    std::atomic<int> stepsDone_{0};  // geometry steps, then chunks placed
    size_t nextStep_ = 0;
    bool placed_ = false;
    engine::Handle<engine::Transform> cityObject_;
    Result result_;
};
