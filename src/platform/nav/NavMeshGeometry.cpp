/*
 * Appends shapes to the parallel arrays, taking the first new index before the vertices go in.
 */
#include "platform/nav/NavMeshGeometry.h"

namespace engine {

void NavMeshGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c, uint8_t area) {
    const auto first = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {first, first + 1, first + 2});
    areas.push_back(area);
}

void NavMeshGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint8_t area) {
    const auto first = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Splits along the a-c diagonal: with `first` 4 the triangles are 4, 5, 6 and 4, 6, 7.
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    areas.insert(areas.end(), {area, area});
}

}  // namespace engine
