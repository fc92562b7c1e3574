#include "platform/physics/TriangleMeshAcceleration.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/physics/BulletMath.h"

namespace engine {

TriangleMeshAcceleration::TriangleMeshAcceleration(const CollisionMesh& mesh)
    : tree_(std::make_unique<btOptimizedBvh>()),
      grid_(std::make_shared<const TriangleGrid>(mesh, Vector3::one)) {
    // The box a shape would find for itself at scale one (its concave margin is zero), so the tree
    // is quantized exactly as the shape's own would be.
    min_ = max_ = mesh.vertices[static_cast<size_t>(mesh.indices[0])];
    for (int32_t index : mesh.indices) {
        min_ = Vector3::Min(min_, mesh.vertices[static_cast<size_t>(index)]);
        max_ = Vector3::Max(max_, mesh.vertices[static_cast<size_t>(index)]);
    }
    btTriangleIndexVertexArray triangles(mesh.triangleCount(), const_cast<int*>(mesh.indices.data()),
                                         3 * sizeof(int32_t), static_cast<int>(mesh.vertices.size()),
                                         const_cast<btScalar*>(&mesh.vertices[0].x), sizeof(Vector3));
    tree_->build(&triangles, true, ToBullet(min_), ToBullet(max_));
}

TriangleMeshAcceleration::~TriangleMeshAcceleration() = default;

}  // namespace engine
