// Rays against a static triangle mesh through a flat grid over its ground plan. City meshes (roads,
// terrain) are wide and flat and most casts are short and steep, so a grid cell holds a handful of
// triangles and a cast visits one or two cells; Bullet's tree would descend a dozen levels. Kept in
// the collider's own (scaled) space, so moving the collider does not rebuild it. Module-internal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/physics/CollisionMesh.h"

namespace engine {

class TriangleGrid {
public:
    TriangleGrid(const CollisionMesh& mesh, Vector3 scale);

    // The nearest front face along a unit direction within maxDistance.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, float& distance, Vector3& normal,
                 int& triangle) const;
    const Bounds& bounds() const { return bounds_; }

private:
    bool TestCell(int cell, Vector3 origin, Vector3 direction, float& nearest, Vector3& normal,
                  int& triangle) const;

    // Each triangle as a corner and its two edges (scaled), ready for the ray test.
    struct Triangle {
        Vector3 a, ab, ac;
    };
    std::vector<Triangle> triangles_;
    Bounds bounds_;
    float cellSize_ = 1;
    int across_ = 1, along_ = 1;
    std::vector<uint32_t>
        cellStart_;  // triangles of cell c: cellTriangles_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<uint32_t> cellTriangles_;
};

}  // namespace engine
