// A box collider: `size` along the object's local axes, centred on `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override { return center_; }
    float Volume(Vector3 scale) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one;
};

}  // namespace engine
