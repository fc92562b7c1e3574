// Ray and sphere casts against the world, into buffers the caller owns. Module-internal: the
// Physics facade and the wheel solver build on these.
#pragma once

#include <cstdint>
#include <span>

#include "platform/physics/RaycastHit.h"

namespace engine {

class Collider;
class DebugDraw;
class PhysicsWorld;
class Rigidbody;

struct QueryFilter {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
    const Rigidbody* ignoredBody = nullptr;  // a body whose colliders the cast passes through

    bool Accepts(const Collider& collider) const;
};

// Each fills `hits` with the nearest hits, nearest first, and returns how many it wrote. A zero
// direction, a negative distance or an empty buffer find nothing; casts that start inside a collider
// do not report that collider. An infinite distance is taken as kMaxCastDistance.
inline constexpr float kMaxCastDistance = 100000.0f;
int CastRay(const PhysicsWorld& world, Vector3 origin, Vector3 direction, float maxDistance,
            const QueryFilter& filter, std::span<RaycastHit> hits);
int CastSphere(const PhysicsWorld& world, Vector3 origin, float radius, Vector3 direction, float maxDistance,
               const QueryFilter& filter, std::span<RaycastHit> hits);

}  // namespace engine
