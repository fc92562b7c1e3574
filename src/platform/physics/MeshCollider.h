// A collider made from triangle geometry. Convex mesh colliders use the convex hull of the vertices
// and may move with any body. Non-convex ones keep the exact triangles: they are for static
// geometry (roads, terrain) and kinematic bodies, since the solver cannot give a moving triangle
// soup mass or push it against other triangles.
#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace engine {

class MeshCollider final : public Collider {
public:
    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
