/*
 * Enters the joint into the current world while it is enabled; a setter stores its value, then
 * takes the joint out and adds it again.
 */
#include "platform/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Joint::Joint() {
    receivesFrameCallbacks_ = false;
}

Joint::~Joint() = default;

void Joint::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddJoint(*this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RemoveJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    // The frame held so far belongs to the old body, so it must not be reused; a new anchor or
    // axis clears it too.
    connectedFrameKnown_ = false;
    Rebuild();
}

void Joint::SetAnchor(Vector3 localPoint) {
    anchor_ = localPoint;
    connectedFrameKnown_ = false;
    Rebuild();
}

void Joint::SetAxis(Vector3 localAxis) {
    axis_ = localAxis;
    connectedFrameKnown_ = false;
    Rebuild();
}

void Joint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Rebuild();
}

void Joint::Rebuild() {
    // An unregistered joint has nothing to replace; the stored settings wait for AddJoint.
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->RemoveJoint(*this);
        world->AddJoint(*this);
    }
}

}  // namespace engine
