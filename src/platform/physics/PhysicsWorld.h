// The physics world: Bullet's dynamics world stepped inside the engine's fixed steps.
//
// The host (or a test) creates one after the runtime; it registers itself as a runtime subsystem
// and becomes PhysicsWorld::Current(). Rigid bodies and colliders enabled in the scene join it
// (those already enabled when it is created are picked up). Each fixed step, after FixedUpdate:
// transforms moved by hand are synchronised, wheel colliders run, Bullet steps once, poses are
// written back and the contact and trigger callbacks are raised, all on the main thread.
// Game code reaches the world's settings and queries through the Physics facade.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ContactReporter.h"

class btCollisionObject;
class btCollisionWorld;
class btRigidBody;

namespace engine {

class Collider;
class DebugDraw;
class Joint;
class Rigidbody;

class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world bodies and colliders join; null when none exists.
    static PhysicsWorld* Current();

    // ---- settings (read and written through the Physics facade)
    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 gravity);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    // The layers that objects on `layer` collide with.
    uint32_t CollisionMaskOf(int layer) const;
    // The layers that any of a set of layers (a mask) collides with.
    uint32_t CollisionMaskOfLayers(uint32_t layers) const;
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
    DebugDraw* debugDraw = nullptr;

    // Pushes poses that the game set on transforms into the simulation.
    void SyncTransforms();
    // Outlines every collider (category Colliders).
    void DrawColliders(DebugDraw& sink) const;

    // ---- runtime hooks
    void PhysicsStep(float step) override;
    void Animate(float deltaTime) override;
    void OnObjectDeactivating(GameObject& object) override;
    void OnComponentDisabling(Component& component) override;

    // ---- module-internal: components register themselves, queries reach Bullet
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // The body's contact rules changed (kinematic, detect-collisions): pairs are found afresh.
    void RefilterBody(Rigidbody& body);
    // A transform under the world moved or changed layer: the body, or the static collider, is
    // synchronised at the next step (or SyncTransforms).
    void QueueSync(Rigidbody& body);
    void QueueSync(Collider& collider);
    // The body was woken, or may have been: the next step looks at it.
    void NoteMaybeAwake(Rigidbody& body);
    // Moves a body at once: no velocity results and the rendered pose jumps.
    void Teleport(Rigidbody& body, const Pose& pose);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    btCollisionWorld& collisionWorld() const;
    // The collider a native object stands for; bodies need the compound child index.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    // Whether the collision matrix lets the layers of two colliders meet.
    bool PairAllowed(const Collider& a, const Collider& b) const;

    // What a native collision object's user index says it is.
    enum NativeKind : int { kBodyObject = 1, kColliderObject = 2 };

private:
    struct Native;

    Rigidbody* NearestBody(const Collider& collider) const;
    void Attach(Collider& collider);
    void Detach(Collider& collider);
    void Reattach(Collider& collider);
    void SyncBody(Rigidbody& body);
    // Teleport without writing the transform (for a body that follows its moved transform).
    void JumpTo(Rigidbody& body, const Pose& pose);
    void SyncStandalone(Collider& collider);
    void PlaceAttachedTriggers(Rigidbody& body);
    void RestAttachedTriggers(Rigidbody& body);
    void WakeForOneStep(Collider& trigger);
    void RefreshChildLayers(Rigidbody& body);
    void PrepareStep(float step);
    void FinishStep(float step);
    void ClampFastMotion(Rigidbody& body);
    void WritePoses();
    void DropSyncQueue(Rigidbody& body);
    // Whether the body must be in Bullet's world, and putting it in or taking it out accordingly.
    bool NeedsNativeWorld(const Rigidbody& body) const;
    void UpdateNativeMembership(Rigidbody& body);
    static Rigidbody* BodyOf(const btRigidBody& native);
    void CreateConstraint(Joint& joint);
    void DestroyConstraint(Joint& joint);
    void DestroyConstraintsOf(const Rigidbody& body);

    static inline PhysicsWorld* current_ = nullptr;

    std::unique_ptr<Native> native_;
    ContactReporter contacts_;
    Vector3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, 32> collisionMasks_;
    std::vector<Rigidbody*> bodies_;
    // The bodies a step looks at: the awake ones, those that fell asleep in the last step and every
    // body with wheels (which a driver wakes). A body asleep and still is dropped until it wakes.
    std::vector<Rigidbody*> maybeAwake_;
    std::vector<Rigidbody*> dynamicBodies_;   // the only ones a contact can wake during a step
    std::vector<Rigidbody*> stepped_;         // the bodies the last step moved or may have moved
    std::vector<Rigidbody*> bodiesToSync_;    // moved by hand (or their colliders were) since the last sync
    std::vector<Collider*> collidersToSync_;  // static colliders moved by hand since the last sync
    std::vector<Collider*> awakeForOneStep_;  // triggers moved (or new) since the last step
    std::vector<Collider*> standalone_;       // static colliders (solid and trigger)
    std::vector<Joint*> joints_;
    std::vector<Rigidbody*> scratchBodies_;
    std::vector<Collider*> scratchColliders_;
    int stepsSinceAnimate_ = 0;
    double renderAccumulator_ = 0;
};

}  // namespace engine
