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
#pragma once

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "world/CityNavMesh.h"
#include "world/WorldLayers.h"
#include "world/citymap/CityMap.h"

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
        int renderTriangles = 0;  // in the shared meshes, each counted once
        std::vector<engine::Handle<engine::GameObject>> props;
        std::vector<StuntJumpPoint> stuntJumps;
        engine::Handle<CityNavMesh> navMesh;  // null when no navigation mesh was built
    };

    static Result Build(const CityMap& city, engine::Transform& mapRoot, engine::Transform& frozenPropParent,
                        const WorldLayers& layers, const Settings& settings);
};
