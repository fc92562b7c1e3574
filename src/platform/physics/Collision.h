// What a contact callback receives: the other collider, the relative velocity before the step and
// the contact points. A Collision is built for each callback and owns its points (no allocation);
// its pointers are valid during the callback (keep Handles to hold on to them).
#pragma once

#include <array>
#include <span>

#include "platform/engine/Vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;         // world position, between the two surfaces
    Vector3 normal;        // unit normal pointing from the other collider towards this one
    float separation = 0;  // negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int kMaxContacts = 16;

    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or null for a static collider
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // The other body's velocity minus this one's, taken before the step that made the contact, so a
    // resting contact reads zero and an impact reads the closing speed.
    Vector3 relativeVelocity;
    // Total impulse the solver applied at the contacts in the step, along the normals (N*s).
    Vector3 impulse;

    int contactCount = 0;
    std::array<ContactPoint, kMaxContacts> contactPoints{};

    const ContactPoint& GetContact(int index) const { return contactPoints[index]; }
    std::span<const ContactPoint> contacts() const {
        return {contactPoints.data(), static_cast<size_t>(contactCount)};
    }
};

}  // namespace engine
