// The search structures of a static triangle mesh at scale one, built once and shared by every
// collider that uses the mesh: Bullet's quantized tree (for contacts) and the ray grid. They hold no
// reference to the triangles, only indices into them, so any collider over the same triangles can
// use them. Module-internal; made by CollisionMesh::Prepare.
#pragma once

#include <memory>

#include "platform/physics/CollisionMesh.h"
#include "platform/physics/TriangleGrid.h"

class btOptimizedBvh;

namespace engine {

class TriangleMeshAcceleration {
public:
    // `mesh` must be usable: at least one triangle, every index in range.
    explicit TriangleMeshAcceleration(const CollisionMesh& mesh);
    ~TriangleMeshAcceleration();
    TriangleMeshAcceleration(const TriangleMeshAcceleration&) = delete;
    TriangleMeshAcceleration& operator=(const TriangleMeshAcceleration&) = delete;

    // Read-only once built; a shape given it must not refit or rebuild it.
    btOptimizedBvh& tree() const { return *tree_; }
    Vector3 min() const { return min_; }  // the box the tree is quantized over: the mesh's own
    Vector3 max() const { return max_; }
    const std::shared_ptr<const TriangleGrid>& grid() const { return grid_; }

private:
    std::unique_ptr<btOptimizedBvh> tree_;
    Vector3 min_, max_;
    std::shared_ptr<const TriangleGrid> grid_;
};

}  // namespace engine
