// A loose prop (a cone, a barrier, a bin) that stands frozen, out of the physics simulation while no
// camera sees it, until the player hits it: then it falls and tumbles. Switching it off and on again
// puts it back, frozen, where it stood.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {
class Collider;
class Renderer;
class Rigidbody;
}  // namespace engine

class UnfreezeOnCollision : public engine::Component {
public:
    UnfreezeOnCollision() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::Rigidbody> SelfRigidbody;
    engine::Handle<engine::Renderer> SelfRenderer;
    engine::Handle<engine::Collider> SelfCollider;
    engine::Vector3 SpawnPosition;
    engine::Quaternion SpawnRotation;
    bool HasTriggered = false;

    void Hide();
    void Show();
    // Freezes the prop again (when it was knocked over, or with `force`); without `force` it also
    // goes back to where it stood.
    void ResetObj(bool force);

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

protected:
    void Awake() override;
    void OnEnable() override;
};
