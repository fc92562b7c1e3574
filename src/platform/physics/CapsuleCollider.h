// A capsule collider: `height` end to end (caps included) along one local axis, of `radius`, around
// `center`. The radius scales with the larger of the two other axes.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override { return center_; }
    float Volume(Vector3 scale) const override;

private:
    // Scaled radius and the scaled length of the straight part between the caps.
    void Scaled(Vector3 scale, float& radius, float& straight) const;

    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    Direction direction_ = Direction::Y;
};

}  // namespace engine
