/*
 * Wraps a Bullet rigid body whose native origin is the centre of mass, while callers work with the
 * pose of the object. Mass, constraint, centre and kinematic changes run through
 * UpdateMassProperties, which derives centre and inertia from the child colliders and then places
 * the native body again. ObjectPose and SetObjectPose convert between the two origins through
 * nativeCenter_. While registered_ is false, pose calls go to the transform and forces are
 * dropped.
 */
#include "platform/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

// A body without colliders gets the inertia of a solid sphere one metre across.
constexpr float kBareInertiaPerKilogram = 0.1f;

// Diagonal of R * diag(inertia) * R^T: a child's inertia seen along the body's axes.
Vector3 RotatedDiagonal(Quaternion rotation, Vector3 inertia) {
    // The columns of R are the rotated unit axes, so result[row] sums R[row][j]^2 * inertia[j]. A
    // quarter turn about z changes (1, 2, 3) into (2, 1, 3).
    const Vector3 columns[3] = {rotation * Vector3::right, rotation * Vector3::up,
                                rotation * Vector3::forward};
    Vector3 result;
    for (int row = 0; row < 3; ++row) {
        for (int j = 0; j < 3; ++j) result[row] += columns[j][row] * columns[j][row] * inertia[j];
    }
    return result;
}

}  // namespace

Rigidbody::Rigidbody() {
    receivesFrameCallbacks_ = false;
    // The native body keeps a raw pointer to this shape. The class declares compound_ before
    // body_, so the shape is destroyed after the body.
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    // The inertia of (1, 1, 1) only lasts until UpdateMassProperties runs at the end of the
    // constructor. Without a motion state, poses are read from and written to the body itself.
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get(), btVector3(1, 1, 1));
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    body_->setUserIndex(PhysicsWorld::kBodyObject);
    // Bullet's own damping stays off because drag follows a different formula, v / (1 + drag *
    // dt).
    body_->setDamping(0, 0);
    // Gravity is set per body (useGravity); no gyroscopic term, which would also fight frozen axes.
    body_->setFlags(BT_DISABLE_WORLD_GRAVITY);
    body_->setSleepingThresholds(0.1f, 0.1f);
    body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    UpdateMassProperties();
}

// Defined here because the header only forward-declares the Bullet types, and unique_ptr needs
// them complete to delete them.
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RemoveBody(*this);
}

// ---- settings ------------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    // Bullet treats mass 0 as static, so zero and negative values become 1e-7.
    mass_ = Mathf::Max(1e-7f, mass);
    UpdateMassProperties();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    UpdateNativeFlags();
    // A sleeping body would otherwise hang where it is after gravity is switched on.
    WakeUp();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    // Sets the native mass and flags for the new mode, so it comes before the world refilters the
    // body.
    UpdateMassProperties();
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RefilterBody(*this);
    WakeUp();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetection mode) {
    collisionDetection_ = mode;
    UpdateNativeFlags();
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RefilterBody(*this);
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    // Drops bits outside the six freeze flags: FreezeAll is 126, so 129 becomes 0.
    constraints_ = constraints & FreezeAll;
    // ApplyFreeze alone would not do: it only zeroes inverse inertia, and lifting a freeze needs
    // the full values that setMassProps writes first.
    UpdateMassProperties();
    WakeUp();
}

void Rigidbody::SetCenterOfMass(Vector3 localPoint) {
    centerOfMass_ = localPoint;
    // Keeps later updates from replacing this point with the centre computed from the colliders.
    centerOfMassSet_ = true;
    UpdateMassProperties();
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMassSet_ = false;
    UpdateMassProperties();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // The native origin is the centre of mass, so no offset is needed here; the transform below
    // has to add it.
    if (registered_) return FromBullet(body_->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass_;
}

// ---- mass properties -----------------------------------------------------------------------------

void Rigidbody::UpdateMassProperties() {
    const Pose pose = ObjectPose();  // kept while the centre of mass moves under it

    float totalVolume = 0;
    Vector3 weighted;
    // Each child weighs in by its volume: volumes 1 at x = 0 and 3 at x = 4 put the centre at x =
    // 3. The total is needed for the mass shares even when the centre was set by hand.
    for (const Collider* child : children_) {
        const float volume = child->Volume(child->builtScale_);
        totalVolume += volume;
        weighted += child->placement_.position * volume;
    }
    if (!centerOfMassSet_) {
        if (totalVolume > 0) {
            centerOfMass_ = weighted / totalVolume;
        } else {
            // Without any volume the centre is the plain average of the child positions, or the
            // object's origin when there are no children.
            centerOfMass_ = Vector3::zero;
            for (const Collider* child : children_) centerOfMass_ += child->placement_.position;
            if (!children_.empty()) centerOfMass_ = centerOfMass_ / static_cast<float>(children_.size());
        }
    }

    inertia_ = Vector3::one * (kBareInertiaPerKilogram * mass_);
    if (!children_.empty()) {
        inertia_ = Vector3::zero;
        for (const Collider* child : children_) {
            // Mass is split by volume: 8 kg over volumes 1 and 3 gives 2 kg and 6 kg. With no
            // volume at all, the children share it equally.
            const float share = totalVolume > 0 ? child->Volume(child->builtScale_) / totalVolume
                                                : 1.0f / static_cast<float>(children_.size());
            const float childMass = mass_ * share;
            btVector3 local(0, 0, 0);
            if (child->shape_->isConvex()) {
                child->shape_->calculateLocalInertia(childMass, local);
            } else {
                // Triangle meshes have no inertia of their own: use their bounding box.
                btVector3 min, max;
                child->shape_->getAabb(btTransform::getIdentity(), min, max);
                const btVector3 size = max - min;
                // Solid box formula, m / 12 times the sum of the two other sides squared: 12 kg
                // and size (2, 4, 6) give (52, 40, 20).
                local = btVector3(size.y() * size.y() + size.z() * size.z(),
                                  size.x() * size.x() + size.z() * size.z(),
                                  size.x() * size.x() + size.y() * size.y()) *
                        (childMass / 12.0f);
            }
            // Parallel axis theorem: a child 3 m away along x adds 9 * childMass about y and z,
            // and nothing about x.
            const Vector3 d = child->placement_.position - centerOfMass_;
            inertia_ +=
                RotatedDiagonal(child->placement_.rotation, FromBullet(local)) +
                Vector3{d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y} * childMass;
        }
        // Bullet turns an inertia of 0 into an inverse of 0, which would lock that axis. The floor
        // leaves locking to ApplyFreeze.
        inertia_ = Vector3::Max(inertia_, Vector3::one * 1e-6f);
    }

    // The compound's origin is the centre of mass, so each child is shifted back by it. This
    // relies on children_ having the compound's order. Passing false puts off the overall box
    // until every child has moved.
    for (size_t i = 0; i < children_.size(); ++i) {
        const Pose& placement = children_[i]->placement_;
        compound_->updateChildTransform(
            static_cast<int>(i), ToBullet(placement.rotation, placement.position - centerOfMass_), false);
    }
    compound_->recalculateLocalAabb();

    if (isKinematic_) {
        // setMassProps with mass 0 also marks the body as static. UpdateNativeFlags below clears
        // that mark and sets the kinematic one, so it has to come later.
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body_->setMassProps(mass_, ToBullet(inertia_));
    }
    // Runs after setMassProps, which overwrites the inverse inertia and would undo the freeze.
    ApplyFreeze();
    UpdateNativeFlags();
    // Must change before SetObjectPose, so that the saved object pose is expressed with the new
    // centre. If the centre moves from x = 0 to x = 1 on an unrotated object at the origin, the
    // native origin goes to x = 1 and the object stays at 0.
    nativeCenter_ = centerOfMass_;
    SetObjectPose(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms;
    // making them equal keeps the shift of centre from counting as motion.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
}

void Rigidbody::ApplyFreeze() {
    // Bullet's linear factor acts along world axes while the frozen axes are local, so it is used
    // only when all three are frozen and orientation no longer matters.
    const bool allLinear = (constraints_ & FreezePosition) == FreezePosition;
    body_->setLinearFactor(allLinear ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    const bool allAngular = (constraints_ & FreezeRotation) == FreezeRotation;
    body_->setAngularFactor(allAngular ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    // A frozen local axis has no inverse inertia: no torque or impulse can turn the body about it,
    // whichever way the body faces (the inertia is diagonal in the body's own axes).
    btVector3 inverse = body_->getInvInertiaDiagLocal();
    if (constraints_ & FreezeRotationX) inverse.setX(0);
    if (constraints_ & FreezeRotationY) inverse.setY(0);
    if (constraints_ & FreezeRotationZ) inverse.setZ(0);
    body_->setInvInertiaDiagLocal(inverse);
    // Rebuilds the world-space inverse inertia from the local diagonal just changed; the solver
    // works with the world-space one.
    body_->updateInertiaTensor();
}

void Rigidbody::UpdateNativeFlags() {
    // Clears only these two bits, which keeps the custom material callback flag set in the
    // constructor.
    int flags = body_->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body_->setCollisionFlags(flags);

    const PhysicsWorld* world = PhysicsWorld::Current();
    // The world's gravity is read at the time of this call. Kinematic bodies, and bodies updated
    // while there is no world, get zero.
    const Vector3 gravity = useGravity_ && !isKinematic_ && world ? world->gravity() : Vector3::zero;
    body_->setGravity(ToBullet(gravity));

    if (collisionDetection_ == CollisionDetection::Continuous && !children_.empty()) {
        btVector3 min, max;
        compound_->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 half = (max - min) * 0.5f;
        // Half the thinnest side, at least 1 cm. Half extents (0.5, 0.1, 1) give a motion
        // threshold of 0.05 and a swept sphere of 0.08, which fits inside the body. The box comes
        // from the compound, so this must run again when the shapes change.
        const float thinnest = Mathf::Max(0.01f, half[half.minAxis()]);
        body_->setCcdMotionThreshold(thinnest * 0.5f);
        body_->setCcdSweptSphereRadius(thinnest * 0.8f);
    } else {
        // A threshold of 0 turns Bullet's continuous detection off.
        body_->setCcdMotionThreshold(0);
        body_->setCcdSweptSphereRadius(0);
    }
}

btTransform Rigidbody::ChildTransform(int childIndex) const {
    // Relative to the centre of mass, not to the object's origin. The index must be in range, as
    // it is not checked here.
    return compound_->getChildTransform(childIndex);
}

Collider* Rigidbody::ChildCollider(int childIndex) const {
    if (childIndex >= 0 && childIndex < static_cast<int>(children_.size())) return children_[childIndex];
    // Casts into a compound that holds a triangle mesh report the triangle, not the child.
    return children_.size() == 1 ? children_[0] : nullptr;
}

int Rigidbody::FrozenAxes(uint32_t firstFlag, Vector3 (&axes)[3]) const {
    const Quaternion r = FromBullet(body_->getWorldTransform().getRotation());
    const Vector3 local[3] = {Vector3::right, Vector3::up, Vector3::forward};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        // firstFlag is the X flag of a group, and shifting it gives Y and Z: FreezePositionX is 2,
        // so 2 << 1 is FreezePositionY. Axes are packed from the front, and entries past the
        // returned count are left untouched.
        if (constraints_ & (firstFlag << i)) axes[count++] = r * local[i];
    }
    return count;
}

// ---- pose ----------------------------------------------------------------------------------------

Pose Rigidbody::ObjectPose() const {
    const btTransform& t = body_->getWorldTransform();
    const Quaternion rotation = FromBullet(t.getRotation());
    // Takes the rotated centre off the native origin: with centre (1, 0, 0), a body at x = 5
    // turned half round about y has its object at x = 6.
    return {FromBullet(t.getOrigin()) - rotation * nativeCenter_, rotation};
}

void Rigidbody::SetObjectPose(const Pose& pose) {
    body_->setWorldTransform(ToBullet(pose.rotation, pose.position + pose.rotation * nativeCenter_));
}

Vector3 Rigidbody::position() const {
    return registered_ ? ObjectPose().position : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return registered_ ? ObjectPose().rotation : transform().rotation();
}

void Rigidbody::SetPosition(Vector3 position) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!registered_ || !world) {
        transform().SetPosition(position);
        return;
    }
    // Passes the current rotation along, since a teleport takes a whole pose.
    world->Teleport(*this, {position, rotation()});
}

void Rigidbody::SetRotation(Quaternion rotation) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!registered_ || !world) {
        transform().SetRotation(rotation);
        return;
    }
    world->Teleport(*this, {position(), rotation.normalized()});
}

void Rigidbody::MovePosition(Vector3 position) {
    if (!registered_) return SetPosition(position);
    const Pose current = ObjectPose();
    if (Pose{position, current.rotation}.Same(current)) return;  // no move at all: a sleeping body sleeps on
    // A kinematic body keeps its previous pose as the start of the move: the step derives its
    // velocity from the difference.
    SetObjectPose({position, current.rotation});
    // Only the end of the rendered blend moves; renderFrom_ stays, so an interpolated body glides
    // to the new pose.
    if (!isKinematic_) renderTo_ = ObjectPose();
    WakeUp();
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (!registered_) return SetRotation(rotation);
    const Pose current = ObjectPose();
    // Normalised before the comparison, because the result also becomes the native rotation.
    const Pose turned{current.position, rotation.normalized()};
    if (turned.Same(current)) return;  // no turn at all: a sleeping body sleeps on
    SetObjectPose(turned);
    if (!isKinematic_) renderTo_ = ObjectPose();
    WakeUp();
}

// ---- velocity ------------------------------------------------------------------------------------

Vector3 Rigidbody::velocity() const {
    return FromBullet(body_->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (isKinematic_) return;
    body_->setLinearVelocity(ToBullet(velocity));
    // Setting a zero velocity leaves a sleeping body asleep.
    if (velocity.sqrMagnitude() > 0) WakeUp();
}

Vector3 Rigidbody::angularVelocity() const {
    return FromBullet(body_->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (isKinematic_) return;
    body_->setAngularVelocity(ToBullet(velocity));
    if (velocity.sqrMagnitude() > 0) WakeUp();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    // The spin adds the cross product with the arm from the centre of mass: (0, 2, 0) rad/s at an
    // arm of (0, 0, 3) adds (6, 0, 0) m/s.
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

// ---- forces --------------------------------------------------------------------------------------

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic_ || !registered_) return;
    const bool perMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    // Bullet divides by mass, so the per-mass modes multiply by it first: a velocity change of 3
    // on 2 kg is an impulse of 6. Forces act over the step, impulses change the velocity at once.
    const btVector3 amount = ToBullet(perMass ? force * mass_ : force);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body_->applyCentralForce(amount);
    } else {
        body_->applyCentralImpulse(amount);
    }
    WakeUp();
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    if (isKinematic_ || !registered_) return;
    const bool perMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const btVector3 amount = ToBullet(perMass ? force * mass_ : force);
    // The arm starts at the centre of mass; a force applied exactly there causes no spin.
    const btVector3 arm = ToBullet(worldPosition) - body_->getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body_->applyForce(amount, arm);
    } else {
        body_->applyImpulse(amount, arm);
    }
    WakeUp();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic_ || !registered_) return;
    Vector3 amount = torque;
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // An angular acceleration (or velocity change) whatever the body's inertia.
        const Quaternion r = rotation();
        // Inertia is diagonal only in local axes, so the torque is turned into them, scaled and
        // turned back. With inertia 2 about y, a request for 4 becomes a torque of 8.
        amount = r * Vector3::Scale(Quaternion::Inverse(r) * torque, inertia_);
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body_->applyTorque(ToBullet(amount));
    } else {
        body_->applyTorqueImpulse(ToBullet(amount));
    }
    WakeUp();
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
    AddTorque(rotation() * localTorque, mode);
}

// ---- sleep ---------------------------------------------------------------------------------------

bool Rigidbody::IsSleeping() const {
    return body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    // Clearing the velocities keeps a dynamic body from resuming its old motion when it wakes.
    if (!isKinematic_) {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // The true forces activation for kinematic bodies too, which Bullet would otherwise skip.
    body_->activate(true);
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->NoteMaybeAwake(*this);
}

void Rigidbody::OnTransformChanged() {
    // An unregistered body reads its pose from the transform anyway, so there is nothing to
    // synchronise.
    if (!registered_) return;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->QueueSync(*this);
}

}  // namespace engine
