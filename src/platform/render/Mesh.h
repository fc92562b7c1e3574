// Meshes: vertex streams (positions, normals, texture coordinates, colours, parts) and one index list per
// sub-mesh, each sub-mesh drawn with the renderer's material of the same index. A mesh is shared by
// value semantics through std::shared_ptr: several renderers may draw one mesh.
//
// Dynamic meshes (skid marks, particles) are rebuilt in place: Clear() keeps the storage, the setters
// copy into it, and every change bumps version() so the GPU copy is refreshed before the next draw.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"
#include "platform/render/GpuResource.h"
#include "platform/render/SortId.h"

namespace engine {

class Mesh {
public:
    explicit Mesh(std::string name = {}) : name(std::move(name)) {}
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    // ---- vertex streams; normals, uv and colours are optional (empty, or one per vertex)
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color32>& colors() const { return colors_; }
    // Which part of a combined model each vertex belongs to (see CombinedMeshRenderer); empty: 0.
    const std::vector<uint8_t>& parts() const { return parts_; }
    // And which entry of its draw's table of looks colours it; empty: 0.
    const std::vector<uint8_t>& looks() const { return looks_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    void SetVertices(std::span<const Vector3> vertices);
    void SetNormals(std::span<const Vector3> normals);
    void SetUVs(std::span<const Vector2> uv);
    void SetColors(std::span<const Color32> colors);
    void SetParts(std::span<const uint8_t> parts);
    void SetLooks(std::span<const uint8_t> looks);

    // ---- sub-meshes: triangle lists of indices into the vertex streams
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // Indices outside the vertex range are refused (logged) and leave the sub-mesh unchanged.
    bool SetTriangles(std::span<const uint32_t> triangles, int subMesh = 0);
    const std::vector<uint32_t>& GetTriangles(int subMesh = 0) const;

    // ---- derived data
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Local-space box around every vertex; kept current by the setters unless set by hand.
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

    // Empties every stream and sub-mesh but keeps their storage for the next rebuild.
    void Clear();
    // A hint that the mesh changes often: its GPU buffers are made for streaming.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    // Bumped by every change; the renderer re-uploads when it differs from what it drew last.
    uint64_t version() const { return version_; }
    GpuResourceSlot& gpuSlot() const { return gpu_; }
    // Tells meshes apart in the renderer's sort keys.
    uint32_t sortId() const { return sortId_.value(); }

private:
    void Changed() { version_ = NextResourceVersion(); }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color32> colors_;
    std::vector<uint8_t> parts_;
    std::vector<uint8_t> looks_;
    std::vector<std::vector<uint32_t>> subMeshes_ = std::vector<std::vector<uint32_t>>(1);
    Bounds bounds_{};
    bool dynamic_ = false;
    uint64_t version_ = NextResourceVersion();
    mutable GpuResourceSlot gpu_;
    SortId sortId_;
};

}  // namespace engine
