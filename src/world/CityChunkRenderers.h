// The city's static surfaces drawn by a few chunked renderers rather than one renderer per surface
// and chunk: the render parts of the chunks' batches are merged, per group of the layer their
// objects are on and whether they cast shadows, into one mesh with a sub-mesh per material. Each
// surface of each chunk is still culled on its own (engine::ChunkedMeshRenderer), and so is each of
// its copies across the wrap edges, which have vertices of their own (a copy drawn at an offset
// would cost a draw of its own), so a view costs about one draw per group and material.
//
// Vertices are stored in world space (the chunk's origin added to the batch's own positions), which
// puts every surface exactly where a renderer per chunk would have drawn it.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Transform.h"
#include "platform/render/ChunkedMeshRenderer.h"
#include "platform/render/Material.h"
#include "world/CityMeshBatch.h"

class CityChunkRenderers {
public:
    // One surface of a chunk: its batch, drawn with `material` on an object of `layer`.
    struct Surface {
        const CityMeshBatch* batch;
        std::shared_ptr<engine::Material> material;
        int layer;
        bool castsShadows;
    };

    // A chunk's surfaces (batches without a render part are skipped), shown at each of `copies`
    // (offsets from its own place; the first is zero).
    void AddChunk(std::span<const Surface> surfaces, std::span<const engine::Vector3> copies);
    // Turns each group into its mesh (and lets go of the group's own copy of the vertices): the
    // heavy half of placing, done with the rest of the geometry on any thread, after the last AddChunk.
    void MakeMeshes();
    // Makes one renderer per group, each on an object of its own under `parent`, after MakeMeshes;
    // returns how many.
    int Place(engine::Transform& parent) const;

private:
    // One surface of one chunk, culled on its own.
    struct Chunk {
        engine::Bounds bounds;  // round its vertices
        bool hasBounds = false;
        std::vector<engine::ChunkedMeshRenderer::Range> ranges;  // per material; missing ones are empty
    };
    struct Group {
        std::vector<std::shared_ptr<engine::Material>> materials;
        std::vector<std::vector<uint32_t>> triangles;  // per material
        std::vector<engine::Vector3> vertices, normals;
        std::vector<engine::Vector2> uvs;
        std::vector<engine::Color32> colors;
        std::vector<Chunk> chunks;
        std::shared_ptr<engine::Mesh> mesh;  // made of the above by MakeMeshes
    };
    static size_t MaterialSlot(Group& group, const std::shared_ptr<engine::Material>& material);
    // The batch's render part, moved by `offset` from its own place.
    static void Append(Group& group, size_t slot, const CityMeshBatch& batch, engine::Vector3 offset,
                       Chunk& chunk);

    std::map<std::pair<int, bool>, Group> groups_;  // by layer and casting shadows
};
