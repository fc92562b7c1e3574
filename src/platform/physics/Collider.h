// Colliders: the shapes that take part in contacts, triggers and casts.
//
// A collider moves with the nearest Rigidbody on its object or a parent; all the solid colliders of
// one body form a single compound shape, placed where their objects sit relative to the body. A
// collider without a body is static (it may still be moved by hand; see Physics::SyncTransforms).
// Triggers detect overlaps without pushing anything. Disabling the component, or deactivating or
// destroying its object, takes the collider out of the world and ends its contacts and overlaps.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/TransformObserver.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicMaterial.h"

class btCollisionObject;
class btCollisionShape;
class btTransform;

namespace engine {

class Rigidbody;
class TriangleGrid;

class Collider : public Component, private TransformObserver {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material) { material_ = material; }

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; zero-sized at the object's position while not in a world.
    Bounds bounds() const;

    // ---- module-internal
    // Static triangle meshes answer rays through their own grid, placed at `placement()`.
    const TriangleGrid* triangleGrid() const { return grid_.get(); }
    const Pose& placement() const { return placement_; }
    // The shape in the world; null while not in a world (and for wheels).
    const btCollisionShape* shape() const { return shape_.get(); }
    btTransform ShapeTransform() const;

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;

    // The shape at the object's lossy scale; null for colliders that are not shapes (wheels).
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    // The shape's offset from the object's origin, in the object's local (scaled) space.
    virtual Vector3 shapeCenter() const { return Vector3::zero; }
    // Volume at that scale: the body's mass is spread over its colliders by volume.
    virtual float Volume(Vector3 scale) const = 0;
    // Subclasses call this after their dimensions change.
    void RebuildShape();

private:
    friend class ContactReporter;
    friend class PhysicsWorld;
    friend class Rigidbody;

    // The world synchronises the collider (or its body) at its next step.
    void OnTransformChanged() override;

    bool isTrigger_ = false;
    PhysicMaterial material_;

    const uint32_t id_;
    // Set by the world while the collider is registered with it.
    bool registered_ = false;
    Rigidbody* body_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // static solids and every trigger stand alone
    std::shared_ptr<const TriangleGrid> grid_;  // shared with the mesh's prepared one at scale one
    int childIndex_ = -1;  // place in the body's compound shape
    Pose placement_;       // relative to the body's object (or the world)
    Vector3 builtScale_;
    int builtLayer_ = 0;
    Transform* builtParent_ = nullptr;
    bool syncQueued_ = false;       // a static collider waiting for the next synchronisation
    bool awakeForOneStep_ = false;  // a trigger that Bullet looks at in the next step, come what may
};

}  // namespace engine
