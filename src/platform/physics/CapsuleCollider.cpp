/*
 * Builds a Bullet capsule and its volume from a radius, an end-to-end height and an axis. Scaled
 * does the arithmetic for both, so shape and volume describe the same solid, and each setter
 * stores its value before it rebuilds.
 */
#include "platform/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace engine {

void CapsuleCollider::SetCenter(Vector3 center) {
    center_ = center;
    RebuildShape();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    RebuildShape();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    RebuildShape();
}

void CapsuleCollider::SetDirection(Direction direction) {
    direction_ = direction;
    RebuildShape();
}

void CapsuleCollider::Scaled(Vector3 scale, float& radius, float& straight) const {
    const int axis = static_cast<int>(direction_);
    const float along = Mathf::Abs(scale[axis]);
    // The two other axes follow by wrapping modulo 3: for Z (2) they are 0 and 1.
    const float across = Mathf::Max(Mathf::Abs(scale[(axis + 1) % 3]), Mathf::Abs(scale[(axis + 2) % 3]));
    radius = Mathf::Abs(radius_) * across;
    // Bullet wants the length without the caps. Radius 0.5 and height 2 along Y at scale (1, 3, 2)
    // give radius 1 and straight 6 - 2 = 4. A height below the diameter gives 0, which leaves a
    // sphere.
    straight = Mathf::Max(0.0f, Mathf::Abs(height_) * along - 2.0f * radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    float radius = 0, straight = 0;
    Scaled(scale, radius, straight);
    switch (direction_) {
        case Direction::X:
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        case Direction::Z:
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        case Direction::Y:
            break;
    }
    return std::make_unique<btCapsuleShape>(radius, straight);
}

float CapsuleCollider::Volume(Vector3 scale) const {
    float radius = 0, straight = 0;
    Scaled(scale, radius, straight);
    // A cylinder plus the two caps, which together make one sphere.
    return Mathf::PI * radius * radius * (straight + 4.0f / 3.0f * radius);
}

}  // namespace engine
