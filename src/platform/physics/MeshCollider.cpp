#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/engine/Log.h"
#include "platform/physics/TriangleMeshAcceleration.h"

namespace engine {
namespace {

// The triangle shape references the mesh's arrays in place, so it keeps the mesh alive.
struct MeshReference {
    std::shared_ptr<const CollisionMesh> mesh;
    btTriangleIndexVertexArray triangles;

    explicit MeshReference(std::shared_ptr<const CollisionMesh> source)
        : mesh(std::move(source)),
          triangles(mesh->triangleCount(), const_cast<int*>(mesh->indices.data()), 3 * sizeof(int32_t),
                    static_cast<int>(mesh->vertices.size()), const_cast<btScalar*>(&mesh->vertices[0].x),
                    sizeof(Vector3)) {}
};

// At scale one a prepared mesh lends the shape its tree, built ahead; otherwise the shape builds its own.
class TriangleMeshShape final : private MeshReference, public btBvhTriangleMeshShape {
public:
    TriangleMeshShape(std::shared_ptr<const CollisionMesh> mesh, Vector3 scale)
        : MeshReference(std::move(mesh)),
          btBvhTriangleMeshShape(&PremadeBox(triangles, Shared(*this->mesh, scale)), true,
                                 Shared(*this->mesh, scale) == nullptr) {
        if (const TriangleMeshAcceleration* shared = Shared(*this->mesh, scale)) {
            setOptimizedBvh(&shared->tree());
            return;
        }
        if (!(scale == Vector3::one)) setLocalScaling(ToBullet(scale));  // rebuilds the tree at that scale
    }

private:
    static const TriangleMeshAcceleration* Shared(const CollisionMesh& mesh, Vector3 scale) {
        return scale == Vector3::one ? mesh.acceleration.get() : nullptr;
    }
    // Spares the shape its walk over every triangle for its box when the tree's box is known.
    static btTriangleIndexVertexArray& PremadeBox(btTriangleIndexVertexArray& triangles,
                                                  const TriangleMeshAcceleration* shared) {
        if (shared) triangles.setPremadeAabb(ToBullet(shared->min()), ToBullet(shared->max()));
        return triangles;
    }
};

// A hull needs points enough to hold a volume; a triangle mesh needs triangles; indices in range.
bool Usable(const CollisionMesh& mesh, bool convex) {
    if (convex ? mesh.vertices.size() < 4 : mesh.triangleCount() == 0) return false;
    const int count = static_cast<int>(mesh.vertices.size());
    for (int32_t index : mesh.indices) {
        if (index < 0 || index >= count) return false;
    }
    return true;
}

}  // namespace

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    RebuildShape();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    RebuildShape();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vector3 scale) const {
    if (!mesh_) return nullptr;  // not given yet
    if (!Usable(*mesh_, convex_)) {
        Log::Warning("Mesh collider on '{}' has no usable mesh (too few {}, or an index out of range).",
                     gameObject().name, convex_ ? "vertices" : "triangles");
        return nullptr;
    }
    if (convex_) {
        auto hull = std::make_unique<btConvexHullShape>(
            &mesh_->vertices[0].x, static_cast<int>(mesh_->vertices.size()), sizeof(Vector3));
        hull->setLocalScaling(ToBullet(scale));
        hull->setMargin(0.01f);
        hull->recalcLocalAabb();
        return hull;
    }
    return std::make_unique<TriangleMeshShape>(mesh_, scale);
}

float MeshCollider::Volume(Vector3 scale) const {
    if (!mesh_ || mesh_->vertices.empty()) return 0;
    Vector3 min = mesh_->vertices[0], max = min;
    for (Vector3 v : mesh_->vertices) {
        min = Vector3::Min(min, v);
        max = Vector3::Max(max, v);
    }
    const Vector3 size = Vector3::Scale(max - min, scale);
    return Mathf::Abs(size.x * size.y * size.z);
}

}  // namespace engine
