// Triangle geometry for mesh colliders, shared by every collider that uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector.h"

namespace engine {

class TriangleMeshAcceleration;

struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;  // three per triangle, into vertices
    // What a static triangle collider at scale one searches its triangles with (Bullet's tree, the
    // ray grid), shared by every such collider of this mesh. Null until Prepare(): each collider then
    // builds its own whenever it joins a world.
    std::shared_ptr<const TriangleMeshAcceleration> acceleration;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Builds `acceleration` now, on any thread, before the mesh is handed to the main thread, so that
    // the frame in which its colliders join the world does no building. The triangles must not change
    // afterwards. A mesh with no triangle or an index out of range is left unprepared.
    void Prepare();
};

}  // namespace engine
