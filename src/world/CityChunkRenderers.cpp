#include "world/CityChunkRenderers.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"

using engine::Vector3;

void CityChunkRenderers::AddChunk(std::span<const Surface> surfaces, std::span<const Vector3> copies) {
    std::vector<std::pair<int, bool>> opened;  // the groups this chunk has a part in
    for (const Surface& surface : surfaces) {
        if (!surface.batch || !surface.batch->hasRender()) continue;
        const std::pair<int, bool> key{surface.layer, surface.castsShadows};
        Group& group = groups_[key];
        if (std::find(opened.begin(), opened.end(), key) == opened.end()) {
            opened.push_back(key);
            group.chunks.push_back({{}, false, {}, {copies.begin(), copies.end()}});
        }
        Chunk& chunk = group.chunks.back();
        const size_t slot = MaterialSlot(group, surface.material);
        chunk.ranges.resize(group.materials.size());
        // A chunk's surfaces of one material follow each other, so its range stays whole.
        engine::ChunkedMeshRenderer::Range& range = chunk.ranges[slot];
        if (range.count == 0) range.first = static_cast<uint32_t>(group.triangles[slot].size());
        Append(group, slot, *surface.batch, chunk);
        range.count = static_cast<uint32_t>(group.triangles[slot].size()) - range.first;
    }
}

size_t CityChunkRenderers::MaterialSlot(Group& group, const std::shared_ptr<engine::Material>& material) {
    const auto at = std::find(group.materials.begin(), group.materials.end(), material);
    if (at != group.materials.end()) return static_cast<size_t>(at - group.materials.begin());
    group.materials.push_back(material);
    group.triangles.emplace_back();
    return group.materials.size() - 1;
}

void CityChunkRenderers::Append(Group& group, size_t slot, const CityMeshBatch& batch, Chunk& chunk) {
    const uint32_t base = static_cast<uint32_t>(group.vertices.size());
    const Vector3 origin = batch.origin();
    for (const Vector3& local : batch.renderVertices()) {
        const Vector3 world{origin.x + local.x, origin.y + local.y, origin.z + local.z};
        group.vertices.push_back(world);
        if (!chunk.hasBounds) chunk.bounds = {world, Vector3::zero};
        chunk.hasBounds = true;
        chunk.bounds.Encapsulate(world);
    }
    group.normals.insert(group.normals.end(), batch.renderNormals().begin(), batch.renderNormals().end());
    group.uvs.insert(group.uvs.end(), batch.renderUVs().begin(), batch.renderUVs().end());
    group.colors.insert(group.colors.end(), batch.renderColors().begin(), batch.renderColors().end());
    std::vector<uint32_t>& triangles = group.triangles[slot];
    for (const uint32_t index : batch.renderTriangles()) triangles.push_back(base + index);
}

int CityChunkRenderers::Place(engine::Transform& parent) const {
    int placed = 0;
    for (const auto& [key, group] : groups_) {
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

        engine::GameObject* object = engine::GameObject::Create(mesh->name, &parent);
        object->SetLayer(layer);
        auto* renderer = object->AddComponent<engine::ChunkedMeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetSharedMaterials(group.materials);
        renderer->castShadows = castsShadows;
        std::vector<engine::ChunkedMeshRenderer::Range> ranges;
        for (const Chunk& chunk : group.chunks) {
            ranges = chunk.ranges;
            ranges.resize(group.materials.size());
            const int index = renderer->AddChunk(chunk.bounds, ranges);
            for (size_t copy = 1; copy < chunk.copies.size(); ++copy)
                renderer->AddCopy(index, chunk.copies[copy]);
        }
        ++placed;
    }
    return placed;
}
