/*
 * Supplies the sphere shape and volume for a collider, and rebuilds the shape whenever its centre
 * or radius is set.
 */
#include "platform/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace engine {

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    RebuildShape();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    RebuildShape();
}

float SphereCollider::ScaledRadius(Vector3 scale) const {
    // Signs are dropped, so mirrored objects work: radius 0.5 at scale (1, -3, 2) gives 1.5.
    const float axis = Mathf::Max(Mathf::Abs(scale.x), Mathf::Max(Mathf::Abs(scale.y), Mathf::Abs(scale.z)));
    return Mathf::Abs(radius_) * axis;
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    return std::make_unique<btSphereShape>(ScaledRadius(scale));
}

float SphereCollider::Volume(Vector3 scale) const {
    const float r = ScaledRadius(scale);
    return 4.0f / 3.0f * Mathf::PI * r * r * r;
}

}  // namespace engine
