// Triangle geometry for mesh colliders, shared by every collider that uses it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector.h"

namespace engine {

struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;  // three per triangle, into vertices

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

}  // namespace engine
