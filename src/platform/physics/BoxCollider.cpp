/*
 * Turns a box's size and its object's scale into a Bullet shape and a volume, both through
 * HalfExtents so that the two agree. Each setter stores its value first and then rebuilds, since
 * the new shape is made from the fields.
 */
#include "platform/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace engine {

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    RebuildShape();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    RebuildShape();
}

namespace {
Vector3 HalfExtents(Vector3 size, Vector3 scale) {
    const Vector3 scaled = Vector3::Scale(size, scale);
    // Bullet's box takes half sizes. Abs keeps them from going negative under a mirroring scale:
    // size 2 at scale -3 gives 3.
    return {Mathf::Abs(scaled.x) * 0.5f, Mathf::Abs(scaled.y) * 0.5f, Mathf::Abs(scaled.z) * 0.5f};
}
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    return std::make_unique<btBoxShape>(ToBullet(HalfExtents(size_, scale)));
}

float BoxCollider::Volume(Vector3 scale) const {
    const Vector3 h = HalfExtents(size_, scale);
    return 8.0f * h.x * h.y * h.z;
}

}  // namespace engine
