/*
 * Answers from the collider pointer afresh on each call, falling back to defaults when it is null,
 * so the collider must still exist.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

namespace engine {

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

int RaycastHit::layer() const {
    // 0 is also a valid layer, so check collider to detect a miss.
    return collider ? collider->gameObject().layer() : 0;
}

const std::string& RaycastHit::tag() const {
    // Static because the returned reference must outlive the call.
    static const std::string untagged = "Untagged";
    return collider ? collider->gameObject().tag : untagged;
}

}  // namespace engine
