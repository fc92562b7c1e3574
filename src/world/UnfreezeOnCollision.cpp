/*
 * Switches one prop between frozen and loose through HasTriggered. Awake stores the component
 * handles and the spawn pose, hides the prop and forces a first freeze. The first contact with an
 * object tagged "Player" frees the body, and a later OnEnable puts it back. The visibility
 * callbacks suspend an untouched prop fully but only change interpolation on a loose one.
 */
#include "world/UnfreezeOnCollision.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

using engine::Rigidbody;

void UnfreezeOnCollision::Awake() {
    SelfRigidbody = GetComponent<Rigidbody>();
    SelfRenderer = GetComponent<engine::Renderer>();
    SelfCollider = GetComponent<engine::Collider>();
    SpawnPosition = transform().position();
    SpawnRotation = transform().rotation();
    Hide();
    // Forced, because HasTriggered is still false here and the unforced call would return at once.
    ResetObj(true);
}

void UnfreezeOnCollision::OnEnable() {
    ResetObj(false);
}

void UnfreezeOnCollision::Hide() {
    if (engine::Renderer* renderer = SelfRenderer.get()) renderer->SetEnabled(false);
}

void UnfreezeOnCollision::Show() {
    if (engine::Renderer* renderer = SelfRenderer.get()) renderer->SetEnabled(true);
}

void UnfreezeOnCollision::ResetObj(bool force) {
    // An untouched prop already stands at its spawn pose, so enabling it changes nothing.
    if (!HasTriggered && !force) return;
    HasTriggered = false;
    Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    body->SetUseGravity(false);
    body->SetConstraints(Rigidbody::FreezeAll);
    if (force) {
        body->SetSolverIterations(1);
        body->SetSolverVelocityIterations(1);
    } else {
        // Clears the motion left from the fall, so the prop does not carry it into its next
        // release.
        body->SetVelocity(engine::Vector3::zero);
        body->SetAngularVelocity(engine::Vector3::zero);
        transform().SetPositionAndRotation(SpawnPosition, SpawnRotation);
        body->SetPosition(SpawnPosition);
        body->SetRotation(SpawnRotation);
    }
    body->Sleep();
}

void UnfreezeOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    // Later contacts are ignored until ResetObj clears the flag.
    if (HasTriggered || !collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    body->SetConstraints(Rigidbody::None);
    body->SetInterpolation(Rigidbody::Interpolation::Interpolate);
    body->SetUseGravity(true);
    HasTriggered = true;
}

void UnfreezeOnCollision::OnBecameVisible() {
    Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    if (HasTriggered) {
        body->SetInterpolation(Rigidbody::Interpolation::Interpolate);
        return;
    }
    body->SetDetectCollisions(true);
    if (engine::Collider* collider = SelfCollider.get()) collider->SetEnabled(true);
    body->SetIsKinematic(false);
}

void UnfreezeOnCollision::OnBecameInvisible() {
    Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    // A loose prop stays in the simulation off screen, so a fall can finish unseen; it only stops
    // interpolating.
    if (HasTriggered) {
        body->SetInterpolation(Rigidbody::Interpolation::None);
        return;
    }
    body->SetDetectCollisions(false);
    if (engine::Collider* collider = SelfCollider.get()) collider->SetEnabled(false);
    body->SetIsKinematic(true);
}
