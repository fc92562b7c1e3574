// Rigid bodies: put an object under the physics simulation.
//
// The body's shape is the compound of the solid colliders on its object and its children (those
// without a nearer body of their own). After each step the body's pose is written to its transform;
// with interpolation the rendered pose is blended between the last two steps instead (see
// docs/physics.md). Moving the transform by hand teleports the body at the next step or at
// Physics::SyncTransforms. Velocities are world-space metres and radians per second; forces are in
// newtons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/TransformObserver.h"
#include "platform/physics/BulletMath.h"

class btCompoundShape;
class btRigidBody;
class btTransform;

namespace engine {

class Collider;
class WheelCollider;

class Rigidbody final : public Component, private TransformObserver {
public:
    enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
    enum class Interpolation { None, Interpolate };
    enum class CollisionDetection { Discrete, Continuous };
    // Frozen axes are the body's own local axes. A frozen rotation stops forces and contacts from
    // turning the body about that axis; MoveRotation and SetRotation still turn it on purpose.
    enum Constraints : uint32_t {
        None = 0,
        FreezePositionX = 1u << 1,
        FreezePositionY = 1u << 2,
        FreezePositionZ = 1u << 3,
        FreezeRotationX = 1u << 4,
        FreezeRotationY = 1u << 5,
        FreezeRotationZ = 1u << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };

    Rigidbody();
    ~Rigidbody() override;

    // ---- mass and motion settings
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Velocity decays as v / (1 + drag * dt) each step (and likewise the angular velocity).
    float drag() const { return drag_; }
    void SetDrag(float drag) { drag_ = Mathf::Max(0.0f, drag); }
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = Mathf::Max(0.0f, drag); }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Kinematic bodies ignore forces, gravity and contacts; they move only when told to.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    Interpolation interpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }
    CollisionDetection collisionDetectionMode() const { return collisionDetection_; }
    void SetCollisionDetectionMode(CollisionDetection mode);
    // Off: the body's colliders take part in no contacts and no triggers (casts still hit them).
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);

    // ---- mass distribution
    // Local to the body's object. Computed from the colliders (by volume) until set;
    // ResetCenterOfMass goes back to the computed one.
    Vector3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(Vector3 localPoint);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Diagonal of the inertia tensor in the body's local axes (kg m^2).
    Vector3 inertiaTensor() const { return inertia_; }

    // ---- solver
    // The solver runs one pass for the whole world with as many iterations as the most demanding
    // awake body asks for (position plus velocity iterations).
    int solverIterations() const { return solverIterations_; }
    void SetSolverIterations(int iterations) { solverIterations_ = Mathf::Max(1, iterations); }
    int solverVelocityIterations() const { return solverVelocityIterations_; }
    void SetSolverVelocityIterations(int iterations) {
        solverVelocityIterations_ = Mathf::Max(0, iterations);
    }
    // The fastest this body's contacts push it out of an overlap (m/s); unlimited by default.
    float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void SetMaxDepenetrationVelocity(float speed) { maxDepenetrationVelocity_ = Mathf::Max(0.0f, speed); }

    // ---- pose (the body's object, not its centre of mass)
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports: no velocity results and the rendered pose jumps.
    void SetPosition(Vector3 position);
    void SetRotation(Quaternion rotation);
    // Kinematic bodies travel to the pose during the next step (pushing what is in the way);
    // dynamic bodies take it at once, keep their velocities and are rendered smoothly.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // ---- velocity
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // ---- forces (ignored by kinematic bodies; all wake the body)
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);

    // ---- sleep
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // ---- module-internal
    btRigidBody& native() const { return *body_; }
    btTransform ChildTransform(int childIndex) const;
    uint32_t solidLayerMask() const { return childLayers_; }
    const std::vector<Collider*>& solidColliders() const { return children_; }
    // The solid collider at a place of the compound shape (null when out of range).
    Collider* ChildCollider(int childIndex) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class ContactReporter;
    friend class WheelSolver;

    // The world synchronises the body at its next step.
    void OnTransformChanged() override;
    // Applies mass, inertia, centre of mass and the rotation freeze to the native body.
    void UpdateMassProperties();
    void ApplyFreeze();
    void UpdateNativeFlags();
    Pose ObjectPose() const;
    void SetObjectPose(const Pose& pose);
    // Frozen local axes as world directions.
    int FrozenAxes(uint32_t firstFlag, Vector3 (&axes)[3]) const;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    Interpolation interpolation_ = Interpolation::None;
    CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
    uint32_t constraints_ = None;
    Vector3 centerOfMass_;
    Vector3 nativeCenter_;  // the centre the native body's transform is placed at
    bool centerOfMassSet_ = false;
    Vector3 inertia_ = Vector3::one;
    int solverIterations_ = 6;
    int solverVelocityIterations_ = 1;
    float maxDepenetrationVelocity_ = 1e32f;

    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;

    // Set by the world while the body is registered with it.
    bool registered_ = false;
    std::vector<Collider*> children_;  // in compound order
    std::vector<Collider*> triggers_;  // stand-alone trigger objects that follow the body
    std::vector<WheelCollider*> wheels_;
    uint32_t childLayers_ = 0;    // layers of the solid colliders, as a mask
    Pose renderFrom_, renderTo_;  // the poses of the last two steps, for interpolation
    Pose lastWritten_;            // the pose last written to the transform
    Vector3 velocityBeforeStep_;
    int depth_ = 0;               // in the object hierarchy, for writing parents first
    bool inStep_ = false;         // prepared for the step under way
    bool settling_ = false;       // awake, or moved, in its last step: the next one takes it in too
    bool syncQueued_ = false;     // waits for the next synchronisation
    bool maybeAwake_ = false;     // on the world's list of bodies each step looks at
    bool inNativeWorld_ = false;  // in Bullet's world (a kinematic body without shapes stays out)
};

}  // namespace engine
