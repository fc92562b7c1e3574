/*
 * Connects a collider component to the current physics world: enabling adds it, disabling removes
 * it, and a changed shape or trigger flag takes it out and puts it back. While registered_ is
 * false, changes are only stored. A registered collider has either a collision object of its own
 * or a place in its body's compound shape, and the world-space queries depend on which.
 */
#include "platform/physics/Collider.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriangleGrid.h"

namespace engine {

namespace {
// Contact pairs are keyed and ordered by these: a collider made earlier has a smaller id.
uint32_t nextColliderId = 1;
}  // namespace

Collider::Collider() : id_(nextColliderId++) {
    receivesFrameCallbacks_ = false;
}

Collider::~Collider() = default;

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    RebuildShape();
}

void Collider::RebuildShape() {
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        // The remove has to come first: the collider is still registered with its old shape.
        world->RemoveCollider(*this);
        world->AddCollider(*this);
    }
}

void Collider::OnTransformChanged() {
    if (!registered_) return;
    // A move only queues the collider, so several moves before a synchronisation need no rebuild
    // here.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->QueueSync(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (registered_) return body_;
    // Outside a world body_ is not maintained, so the hierarchy is searched instead.
    return gameObject().GetComponentInParent<Rigidbody>();
}

btTransform Collider::ShapeTransform() const {
    if (object_) return object_->getWorldTransform();
    // With no object of its own, the shape is a child of the body's compound: the body's world
    // transform times the child's local one. This needs body_ to be set, so call it only while the
    // shape is in a world.
    return body_->native().getWorldTransform() * body_->ChildTransform(childIndex_);
}

Bounds Collider::bounds() const {
    if (!registered_ || !shape_) return {transform().position(), Vector3::zero};
    btVector3 min, max;
    shape_->getAabb(ShapeTransform(), min, max);
    return Bounds::FromMinMax(FromBullet(min), FromBullet(max));
}

}  // namespace engine
