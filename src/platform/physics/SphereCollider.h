// A sphere collider of `radius` around `center`; a non-uniform scale uses its largest axis.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override { return center_; }
    float Volume(Vector3 scale) const override;

private:
    float ScaledRadius(Vector3 scale) const;

    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace engine
