/*
 * Merges the surfaces of many chunks into one mesh per pair of layer and shadow casting. AddChunk
 * collects vertices and indices in the group, MakeMeshes turns them into a mesh, and Place puts a
 * renderer on it. They must run in that order. The position of a material in its group ties
 * everything together: it numbers the index list, the sub-mesh and the range of a chunk.
 */
#include "world/CityChunkRenderers.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"

using engine::Vector3;

void CityChunkRenderers::AddChunk(std::span<const Surface> surfaces, std::span<const Vector3> copies) {
    for (const Surface& surface : surfaces) {
        if (!surface.batch || !surface.batch->hasRender()) continue;
        // Each surface is culled on its own, as tight as a renderer of its own would be.
        Group& group = groups_[{surface.layer, surface.castsShadows}];
        // Must come before the ranges are sized, since a new material makes the group's list one
        // longer.
        const size_t slot = MaterialSlot(group, surface.material);
        // A copy across a wrap edge gets vertices of its own, moved by its offset: drawn at one
        // matrix with the rest, it joins their draw instead of costing one of its own.
        for (const Vector3& offset : copies) {
            Chunk& chunk = group.chunks.emplace_back();
            chunk.ranges.resize(group.materials.size());
            // Ranges count indices, not triangles: if the slot holds 300 indices and the batch
            // adds 60, first is 300 and count is 60.
            chunk.ranges[slot].first = static_cast<uint32_t>(group.triangles[slot].size());
            Append(group, slot, *surface.batch, offset, chunk);
            chunk.ranges[slot].count =
                static_cast<uint32_t>(group.triangles[slot].size()) - chunk.ranges[slot].first;
        }
    }
}

// Materials are compared by pointer, so two separate but equal ones get two slots. Both lists grow
// together to keep their indices matched.
size_t CityChunkRenderers::MaterialSlot(Group& group, const std::shared_ptr<engine::Material>& material) {
    const auto at = std::find(group.materials.begin(), group.materials.end(), material);
    if (at != group.materials.end()) return static_cast<size_t>(at - group.materials.begin());
    group.materials.push_back(material);
    group.triangles.emplace_back();
    return group.materials.size() - 1;
}

void CityChunkRenderers::Append(Group& group, size_t slot, const CityMeshBatch& batch, Vector3 offset,
                                Chunk& chunk) {
    // Taken before any vertex is added: with 100 vertices already in the group, the batch's index
    // 2 becomes 102.
    const uint32_t base = static_cast<uint32_t>(group.vertices.size());
    const Vector3 origin = batch.origin();
    for (const Vector3& local : batch.renderVertices()) {
        const Vector3 world = Vector3{origin.x + local.x, origin.y + local.y, origin.z + local.z} + offset;
        group.vertices.push_back(world);
        // The box starts at the first vertex, so the default position of Bounds does not stretch
        // it.
        if (!chunk.hasBounds) chunk.bounds = {world, Vector3::zero};
        chunk.hasBounds = true;
        chunk.bounds.Encapsulate(world);
    }
    // Copied unchanged, as a shift alters none of these. They must match the vertices in number,
    // or later batches fall out of step.
    group.normals.insert(group.normals.end(), batch.renderNormals().begin(), batch.renderNormals().end());
    group.uvs.insert(group.uvs.end(), batch.renderUVs().begin(), batch.renderUVs().end());
    group.colors.insert(group.colors.end(), batch.renderColors().begin(), batch.renderColors().end());
    std::vector<uint32_t>& triangles = group.triangles[slot];
    for (const uint32_t index : batch.renderTriangles()) triangles.push_back(base + index);
}

void CityChunkRenderers::MakeMeshes() {
    for (auto& [key, group] : groups_) {
        const auto [layer, castsShadows] = key;
        auto mesh = std::make_shared<engine::Mesh>("City " + engine::Layers::LayerToName(layer) +
                                                   (castsShadows ? " (casting shadows)" : ""));
        mesh->SetVertices(group.vertices);
        mesh->SetNormals(group.normals);
        mesh->SetUVs(group.uvs);
        mesh->SetColors(group.colors);
        mesh->SetSubMeshCount(static_cast<int>(group.materials.size()));
        for (size_t slot = 0; slot < group.triangles.size(); ++slot)
            mesh->SetTriangles(group.triangles[slot], static_cast<int>(slot));
        group.mesh = std::move(mesh);
        // The materials and chunks stay, because Place needs them. A second call would build the
        // meshes from these emptied lists.
        group.vertices = {};
        group.normals = {};
        group.uvs = {};
        group.colors = {};
        group.triangles = {};
    }
}

int CityChunkRenderers::Place(engine::Transform& parent) const {
    int placed = 0;
    for (const auto& [key, group] : groups_) {
        if (!group.mesh) continue;
        engine::GameObject* object = engine::GameObject::Create(group.mesh->name, &parent);
        object->SetLayer(key.first);
        auto* renderer = object->AddComponent<engine::ChunkedMeshRenderer>();
        renderer->SetMesh(group.mesh);
        renderer->SetSharedMaterials(group.materials);
        renderer->castShadows = key.second;
        std::vector<engine::ChunkedMeshRenderer::Range> ranges;
        for (const Chunk& chunk : group.chunks) {
            ranges = chunk.ranges;
            // A chunk added when the group had 2 materials holds 2 ranges; if the group ended with
            // 5, this appends 3 empty ones.
            ranges.resize(group.materials.size());
            renderer->AddChunk(chunk.bounds, ranges);
        }
        ++placed;
    }
    return placed;
}
