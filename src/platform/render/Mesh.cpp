/*
 * Holds the CPU-side vertex streams and index lists and gives the mesh a new version after each
 * change to them. Vertices go in before triangles, because SetTriangles() checks its indices
 * against the vertices present at that moment. Normals can then be derived from both, while the
 * bounds follow from the vertices alone.
 */
#include "platform/render/Mesh.h"

#include "platform/engine/Log.h"

namespace engine {

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    RecalculateBounds();
    Changed();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
    normals_.assign(normals.begin(), normals.end());
    Changed();
}

void Mesh::SetUVs(std::span<const Vector2> uv) {
    uv_.assign(uv.begin(), uv.end());
    Changed();
}

void Mesh::SetColors(std::span<const Color32> colors) {
    colors_.assign(colors.begin(), colors.end());
    Changed();
}

void Mesh::SetParts(std::span<const uint8_t> parts) {
    parts_.assign(parts.begin(), parts.end());
    Changed();
}

void Mesh::SetLooks(std::span<const uint8_t> looks) {
    looks_.assign(looks.begin(), looks.end());
    Changed();
}

// Counts below 1 become 1, so sub-mesh 0 exists at all times. Growing adds empty lists; shrinking
// drops the last ones with their indices.
void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(count < 1 ? 1 : static_cast<size_t>(count));
    Changed();
}

bool Mesh::SetTriangles(std::span<const uint32_t> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error("Mesh '{}': sub-mesh {} does not exist (it has {}).", name, subMesh, subMeshCount());
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '{}': {} indices do not make whole triangles.", name, triangles.size());
        return false;
    }
    // Every index is checked before anything is copied, so a bad one cannot leave a half-written
    // list. With 4 vertices, index 3 passes and 4 is refused.
    for (uint32_t index : triangles) {
        if (index >= vertices_.size()) {
            Log::Error("Mesh '{}': index {} is beyond its {} vertices.", name, index, vertices_.size());
            return false;
        }
    }
    subMeshes_[static_cast<size_t>(subMesh)].assign(triangles.begin(), triangles.end());
    Changed();
    return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<uint32_t> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

// Needs the final vertices and triangles. Vertices at the same position but with different indices
// are not merged, so an edge between them stays hard.
void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vector3::zero);
    for (const auto& triangles : subMeshes_) {
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            // Clockwise triangles face the side this cross product points to; its length weights by area.
            const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            normals_[a] += face;
            normals_[b] += face;
            normals_[c] += face;
        }
    }
    // A vertex that no triangle uses, or whose faces cancel out, has a zero sum with no direction
    // to normalize; it gets up instead.
    for (Vector3& normal : normals_) normal = normal.sqrMagnitude() > 0 ? normal.normalized() : Vector3::up;
    Changed();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    parts_.clear();
    looks_.clear();
    for (auto& triangles : subMeshes_) triangles.clear();
    bounds_ = {};
    Changed();
}

}  // namespace engine
