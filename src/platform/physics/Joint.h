// Joints: hold a body (the Rigidbody on the joint's object) to a connected body, or to the world
// when there is none. The ragdoll of a rider is a hierarchy of bodies joined this way.
//
// The joint is made when both bodies are in the world; where the connected body holds the anchor is
// fixed the first time (from the poses the two bodies have then), so switching the bodies between
// kinematic and dynamic, or their objects off and on, keeps the joint as it was built.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/physics/BulletMath.h"

class btRigidBody;
class btTypedConstraint;

namespace engine {

class Rigidbody;

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    // Where the joint sits and the axis it turns about, in the joint object's local space.
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 localPoint);
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 localAxis);
    // Off (the default): the two joined bodies pass through each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // ---- module-internal
    btTypedConstraint* native() const { return constraint_.get(); }

protected:
    Joint();
    void OnEnable() override;
    void OnDisable() override;

    // The constraint between the bodies (a null connected body is the world). Both frames sit on the
    // anchor, in their body's centre-of-mass space (the world's for the world), with x along the
    // joint's axis and y along `secondaryAxis`.
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* connected,
                                                                const btTransform& ownFrame,
                                                                const btTransform& connectedFrame) const = 0;
    virtual Vector3 secondaryAxis() const { return Vector3::up; }
    // Subclasses call this after a change of their settings.
    void Rebuild();

private:
    friend class PhysicsWorld;

    Handle<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 axis_ = Vector3::right;
    bool enableCollision_ = false;

    std::unique_ptr<btTypedConstraint> constraint_;
    bool registered_ = false;
    bool connectedFrameKnown_ = false;
    Pose connectedFrame_;  // in the connected body's object space (or the world)
};

}  // namespace engine
