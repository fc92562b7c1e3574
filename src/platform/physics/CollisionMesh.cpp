/*
 * Checks a mesh's indices and then builds the search structure its colliders share.
 */
#include "platform/physics/CollisionMesh.h"

#include "platform/physics/TriangleMeshAcceleration.h"

namespace engine {

void CollisionMesh::Prepare() {
    if (triangleCount() == 0) return;
    const auto count = static_cast<int32_t>(vertices.size());
    for (int32_t index : indices) {
        // One bad index abandons the whole build, because the structure is built from the vertices
        // that the indices select.
        if (index < 0 || index >= count) return;
    }
    acceleration = std::make_shared<const TriangleMeshAcceleration>(*this);
}

}  // namespace engine
