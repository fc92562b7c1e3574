// The answer of a ray or sphere cast: where the cast met a collider, and what it met.
#pragma once

#include <string>

#include "platform/engine/Vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;                 // world position of the hit; for sphere casts, the contact on the surface
    Vector3 normal;                // surface normal at the hit, facing the cast
    float distance = 0;            // along the cast from its origin
    Collider* collider = nullptr;  // valid until that collider is destroyed: keep a Handle to hold on
    int triangleIndex = -1;        // the triangle of a static mesh collider that was hit, else -1

    // What the collider belongs to; all empty when nothing was hit.
    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
    int layer() const;
    const std::string& tag() const;
};

}  // namespace engine
