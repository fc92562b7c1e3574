// The triangles a navigation mesh is built from, each with an area: what kind of ground it is
// (the road surface of a city, a pavement, a jump). Areas are 0..15; area 1 is not walkable.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector.h"

namespace engine {

struct NavMeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;  // three per triangle, into vertices (either winding)
    std::vector<uint8_t> areas;    // one per triangle

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Appends a triangle of the given area (vertices are shared by nothing).
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, uint8_t area);
    // Appends a flat quad a-b-c-d of the given area as two triangles.
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint8_t area);
};

}  // namespace engine
