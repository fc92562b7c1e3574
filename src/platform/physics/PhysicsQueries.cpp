/*
 * Casts rays and spheres through the Bullet world and fills the caller's buffer with the nearest
 * hits, sorted by distance. CastRay and CastSphere first run Prepare, which makes the direction
 * unit length and bounds the distance, then hand a collector to Bullet and finally draw the cast
 * if a sink wants it. RayCollector works out boxes, spheres, capsules and triangle grids itself
 * while Bullet is still asking which objects to test, and leaves other shapes to Bullet;
 * SweepCollector leaves all of them to Bullet. Both store hits in a HitKeeper, whose farthest
 * entry shortens the cast once the buffer is full.
 */
#include "platform/physics/PhysicsQueries.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DebugDraw.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriangleGrid.h"

namespace engine {
namespace {

// A first cut per Bullet object. For a body it compares only the combined layer mask, so a body
// can pass while some of its colliders do not; those are sorted out later, one by one, with
// QueryFilter::Accepts.
bool AcceptsObject(const QueryFilter& filter, const btCollisionObject* object) {
    if (object->getUserIndex() == PhysicsWorld::kBodyObject) {
        const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
        return body != filter.ignoredBody && (body->solidLayerMask() & filter.layerMask) != 0;
    }
    const auto* collider = static_cast<const Collider*>(object->getUserPointer());
    return filter.Accepts(*collider);
}

// Keeps the nearest hits sorted in the caller's buffer; once it is full, farther candidates are
// pruned by narrowing the cast.
class HitKeeper {
public:
    explicit HitKeeper(std::span<RaycastHit> hits) : hits_(hits) {}

    int count() const { return count_; }
    bool full() const { return count_ == static_cast<int>(hits_.size()); }
    // Needs at least one kept hit, or the index would be -1. Callers ask only when full, and
    // Prepare turns away empty buffers, so full implies one.
    float farthest() const { return hits_[count_ - 1].distance; }

    void Keep(const RaycastHit& hit) {
        if (full() && hit.distance >= farthest()) return;
        // Takes a new slot while there is room, else gives up the last one. With three slots
        // holding 2, 5 and 9, a hit at 4 starts at slot 2, moves 5 there and lands in slot 1,
        // leaving 2, 4, 5. Equal distances keep the order they were found in.
        int at = full() ? count_ - 1 : count_++;
        while (at > 0 && hits_[at - 1].distance > hit.distance) {
            hits_[at] = hits_[at - 1];
            --at;
        }
        hits_[at] = hit;
    }

private:
    std::span<RaycastHit> hits_;
    int count_ = 0;
};

// Bullet reports the child of a compound shape through m_triangleIndex, so the index is passed on
// to find the one collider that was hit; -1 stands for no shape information.
Collider* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* shape) {
    return PhysicsWorld::ColliderOf(object, shape ? shape->m_triangleIndex : -1);
}

bool IsPrimitive(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Where a ray from outside first meets a sphere at the origin; false from inside.
bool RaySphere(Vector3 origin, Vector3 direction, float radius, float& distance) {
    // Solves t*t + 2*b*t + c = 0 for the nearer root, which needs a unit direction. From (-5, 0,
    // 0) along +x at radius 2: b = -5, c = 21, discriminant 4, distance 5 - 2 = 3. A c of zero or
    // less means the origin is on or inside the sphere, and a negative distance means the sphere
    // lies behind.
    const float b = Vector3::Dot(origin, direction);
    const float c = Vector3::Dot(origin, origin) - radius * radius;
    const float discriminant = b * b - c;
    if (c <= 0 || discriminant < 0) return false;
    distance = -b - std::sqrt(discriminant);
    return distance >= 0;
}

// Clips the ray against the three pairs of faces in turn and keeps the span common to all.
// `normal` may already be written when the result is a miss, so read it only after true.
bool RayBox(Vector3 origin, Vector3 direction, Vector3 half, float& distance, Vector3& normal) {
    if (Mathf::Abs(origin.x) <= half.x && Mathf::Abs(origin.y) <= half.y && Mathf::Abs(origin.z) <= half.z)
        return false;
    float enter = -Mathf::Infinity, leave = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, and dividing would blow up; it misses
        // if it runs outside them, else this axis sets no bound.
        if (Mathf::Abs(direction[axis]) < 1e-12f) {
            if (Mathf::Abs(origin[axis]) > half[axis]) return false;
            continue;
        }
        float near = (-half[axis] - origin[axis]) / direction[axis];
        float far = (half[axis] - origin[axis]) / direction[axis];
        if (near > far) std::swap(near, far);
        // The face pair entered last is where the ray meets the box, and its normal faces back
        // along the ray. With half size 1, from (-3, 0, 0) along +x: near 2, far 4, so the
        // distance is 2 and the normal (-1, 0, 0).
        if (near > enter) {
            enter = near;
            normal = Vector3::zero;
            normal[axis] = direction[axis] > 0 ? -1.0f : 1.0f;
        }
        leave = Mathf::Min(leave, far);
        if (enter > leave) return false;
    }
    distance = enter;
    // The origin is known to be outside, so a negative entry means the whole box is behind it.
    return enter >= 0;
}

// Takes the nearest of three candidates, the straight side and the two cap spheres, for a capsule
// centred on the origin along `axis`. The direction must be unit length.
bool RayCapsule(Vector3 origin, Vector3 direction, int axis, float halfHeight, float radius, float& distance,
                Vector3& normal) {
    Vector3 a, b;
    a[axis] = -halfHeight;
    b[axis] = halfHeight;
    auto closestOnAxis = [&](Vector3 p) {
        Vector3 q;
        q[axis] = Mathf::Clamp(p[axis], -halfHeight, halfHeight);
        return q;
    };
    if ((origin - closestOnAxis(origin)).sqrMagnitude() <= radius * radius) return false;
    // The straight part: the ray against the infinite cylinder, kept where it lies between the caps.
    float best = Mathf::Infinity;
    // The terms of k2*t*t + 2*k1*t + k0 = 0 are scaled by the squared axis length, which saves
    // normalising the axis. With half height 1 and radius 0.5 along y, from (-3, 0, 0) along +x:
    // k2 = 4, k1 = -12, k0 = 35, h = 4, so t = (12 - 2) / 4 = 2.5.
    const Vector3 ba = b - a, oa = origin - a;
    const float baba = Vector3::Dot(ba, ba), bard = Vector3::Dot(ba, direction), baoa = Vector3::Dot(ba, oa);
    const float k2 = baba - bard * bard;
    // Near zero when the ray runs along the axis or the straight part has no length; only the caps
    // can be hit then, and the division is avoided.
    if (k2 > 1e-9f) {
        const float k1 = baba * Vector3::Dot(oa, direction) - baoa * bard;
        const float k0 = baba * Vector3::Dot(oa, oa) - baoa * baoa - radius * radius * baba;
        const float h = k1 * k1 - k2 * k0;
        if (h >= 0) {
            const float t = (-k1 - std::sqrt(h)) / k2;
            // Position along the axis in the same scaling: 0 at `a`, baba at `b`. Outside that
            // range the point is on the endless cylinder but not on the capsule.
            const float y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) best = t;
        }
    }
    // The caps.
    for (const Vector3 centre : {a, b}) {
        // Whole spheres will do for the caps: a ray from outside reaches the capsule's surface
        // before any part of a sphere buried in it, and the smallest distance wins.
        float t = 0;
        if (RaySphere(origin - centre, direction, radius, t) && t < best) best = t;
    }
    if (best == Mathf::Infinity) return false;
    distance = best;
    const Vector3 at = origin + direction * best;
    normal = (at - closestOnAxis(at)).normalized();
    return true;
}

// A ray in the primitive's own space; false for a miss, or from inside.
bool RayPrimitive(const btCollisionShape& shape, Vector3 origin, Vector3 direction, float& distance,
                  Vector3& normal) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // The extents must include the margin, since Bullet keeps a box's inner size with the
            // margin taken off.
            return RayBox(origin, direction,
                          FromBullet(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()),
                          distance, normal);
        case SPHERE_SHAPE_PROXYTYPE: {
            const float radius = static_cast<const btSphereShape&>(shape).getRadius();
            if (!RaySphere(origin, direction, radius, distance)) return false;
            normal = (origin + direction * distance).normalized();
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            // Bullet's half height covers the straight part without the caps, as RayCapsule
            // expects.
            return RayCapsule(origin, direction, capsule.getUpAxis(), capsule.getHalfHeight(),
                              capsule.getRadius(), distance, normal);
        }
        default:
            return false;
    }
}

class RayCollector final : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(const QueryFilter& filter, std::span<RaycastHit> hits, Vector3 origin, Vector3 direction,
                 float length)
        : filter_(filter), keeper_(hits), origin_(origin), direction_(direction), length_(length) {
        // Triangles are solid from their front only, as meshes are authored. Hulls use the GJK cast,
        // the more exact of Bullet's two.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces |
                   btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Called for each object whose box the ray crosses. Boxes, spheres and capsules are cast here,
    // exactly (Bullet's convex casts drift by centimetres on large shapes); the rest go to Bullet.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!AcceptsObject(filter_, object)) return false;
        if (object->getUserIndex() != PhysicsWorld::kBodyObject) {
            auto* collider = static_cast<Collider*>(object->getUserPointer());
            if (collider->triangleGrid()) {
                CastGrid(*collider);
            } else if (IsPrimitive(*collider->shape())) {
                CastPrimitive(*collider);
            } else {
                return true;
            }
            // The collider has been dealt with above; true would make Bullet cast against it a
            // second time.
            return false;
        }
        // A body is one Bullet object for all its solid colliders. One collider that is not a
        // primitive sends the whole body to Bullet, so addSingleResult has to drop the primitives
        // already cast here.
        bool others = false;
        for (Collider* child : static_cast<const Rigidbody*>(object->getUserPointer())->solidColliders()) {
            if (!filter_.Accepts(*child)) continue;
            if (IsPrimitive(*child->shape())) {
                CastPrimitive(*child);
            } else {
                others = true;
            }
        }
        return others;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        Collider* collider = HitCollider(result.m_collisionObject, result.m_localShapeInfo);
        // Rejects what the filter excludes, a hit at the very start (the ray began inside) and
        // primitives cast earlier. Returning the fraction unchanged lets the cast go on as if
        // nothing was hit.
        if (!collider || !filter_.Accepts(*collider) || result.m_hitFraction <= 0 ||
            IsPrimitive(*collider->shape())) {
            return m_closestHitFraction;
        }
        RaycastHit hit;
        hit.distance = result.m_hitFraction * length_;
        hit.point = origin_ + direction_ * hit.distance;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        hit.normal = FromBullet(normal).normalized();
        hit.collider = collider;
        keeper_.Keep(hit);
        m_collisionObject = result.m_collisionObject;
        // Bullet skips whatever lies beyond this fraction. It shrinks only when the buffer is
        // full, since farther hits are still welcome before that: a farthest hit at 30 on a 100
        // long ray gives 0.3.
        if (keeper_.full()) m_closestHitFraction = keeper_.farthest() / length_;
        return m_closestHitFraction;
    }

    void CastPrimitive(Collider& collider) const {
        // The ray is moved into the shape's space instead of the shape into the world. The pose
        // only turns and shifts, so the distance found there also holds along the world ray.
        const btTransform pose = collider.ShapeTransform();
        const btTransform inverse = pose.inverse();
        float distance = 0;
        Vector3 normal;
        if (!RayPrimitive(*collider.shape(), FromBullet(inverse(ToBullet(origin_))),
                          FromBullet(inverse.getBasis() * ToBullet(direction_)), distance, normal) ||
            distance > length_) {
            return;
        }
        RaycastHit hit;
        hit.distance = distance;
        hit.point = origin_ + direction_ * distance;
        hit.normal = FromBullet(pose.getBasis() * ToBullet(normal));
        hit.collider = &collider;
        keeper_.Keep(hit);
    }

    // A ray through a static mesh's grid, into the same nearest-first list; the broadphase hands over
    // only the meshes whose boxes the ray crosses.
    void CastGrid(Collider& collider) const {
        const Pose& place = collider.placement();
        const Quaternion inverse = Quaternion::Inverse(place.rotation);
        // Once the buffer is full, a triangle beyond the farthest kept hit could not get in, so
        // the grid need not search past it.
        const float reach = keeper_.full() ? keeper_.farthest() : length_;
        float distance = 0;
        Vector3 normal;
        int triangle = -1;
        if (!collider.triangleGrid()->Raycast(inverse * (origin_ - place.position), inverse * direction_,
                                              reach, distance, normal, triangle)) {
            return;
        }
        RaycastHit hit;
        hit.distance = distance;
        hit.point = origin_ + direction_ * distance;
        hit.normal = place.rotation * normal;
        hit.collider = &collider;
        hit.triangleIndex = triangle;
        keeper_.Keep(hit);
    }

    int count() const { return keeper_.count(); }

private:
    // Held by reference, so the filter must outlive the collector; it does, as the collector lives
    // only inside CastRay.
    const QueryFilter& filter_;
    mutable HitKeeper keeper_;  // primitives are cast from Bullet's const filter hook
    Vector3 origin_, direction_;
    float length_;
};

// Unlike RayCollector it has no casts of its own: the filter hook only accepts or refuses, and
// each hit comes in through addSingleResult.
class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCollector(const QueryFilter& filter, std::span<RaycastHit> hits, float length)
        : filter_(filter), keeper_(hits), length_(length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptsObject(filter_, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        Collider* collider = HitCollider(result.m_hitCollisionObject, result.m_localShapeInfo);
        // A sweep that starts overlapping a collider does not report it.
        if (!collider || !filter_.Accepts(*collider) || result.m_hitFraction <= 0)
            return m_closestHitFraction;
        RaycastHit hit;
        hit.distance = result.m_hitFraction * length_;
        // Already a world position despite the field's name. It is the touching point on the
        // surface, whereas `distance` is how far the sphere's centre travelled.
        hit.point = FromBullet(result.m_hitPointLocal);
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        hit.normal = FromBullet(normal).normalized();
        hit.collider = collider;
        keeper_.Keep(hit);
        if (keeper_.full()) m_closestHitFraction = keeper_.farthest() / length_;
        return m_closestHitFraction;
    }

    int count() const { return keeper_.count(); }

private:
    const QueryFilter& filter_;
    HitKeeper keeper_;
    float length_;
};

// Changes direction and distance in place, and both casts rely on the result: with a unit
// direction, a hit fraction times the length is a distance.
bool Prepare(Vector3& direction, float& maxDistance, std::span<RaycastHit> hits) {
    // Written as a negated comparison so that NaN is refused too.
    if (hits.empty() || !(maxDistance >= 0)) return false;
    direction = direction.normalized();
    if (direction == Vector3::zero) return false;
    // The default distance is infinite, and an end point made from it would be infinite or, where
    // a direction component is 0, NaN.
    maxDistance = Mathf::Min(maxDistance, kMaxCastDistance);
    return true;
}

void DrawCast(const PhysicsWorld& world, Vector3 origin, Vector3 direction, float length, float radius,
              std::span<const RaycastHit> hits) {
    DebugDraw* draw = world.debugDraw;
    if (!draw || !draw->Wants(DebugDraw::Casts)) return;
    // Hits are sorted, so the last is the farthest one kept and the line runs through all of them.
    const float reach = hits.empty() ? length : hits.back().distance;
    draw->Line(origin, origin + direction * reach, hits.empty() ? Color::grey : Color::green);
    if (radius > 0) draw->WireSphere(origin + direction * reach, radius, Color::cyan);
    for (const RaycastHit& hit : hits) {
        draw->Cross(hit.point, 0.2f, Color::red);
        draw->Line(hit.point, hit.point + hit.normal * 0.5f, Color::magenta);
    }
}

}  // namespace

bool QueryFilter::Accepts(const Collider& collider) const {
    if (!LayerMask{layerMask}.Contains(collider.gameObject().layer())) return false;
    if (!hitTriggers && collider.isTrigger()) return false;
    // The null test matters: without it a collider with no body would equal a null ignoredBody and
    // be refused.
    return !ignoredBody || collider.attachedRigidbody() != ignoredBody;
}

int CastRay(const PhysicsWorld& world, Vector3 origin, Vector3 direction, float maxDistance,
            const QueryFilter& filter, std::span<RaycastHit> hits) {
    if (!Prepare(direction, maxDistance, hits)) return 0;
    // The collector's length must match the end point given to rayTest, because fractions are
    // turned into distances with it.
    RayCollector collector(filter, hits, origin, direction, maxDistance);
    const Vector3 end = origin + direction * maxDistance;
    world.collisionWorld().rayTest(ToBullet(origin), ToBullet(end), collector);
    DrawCast(world, origin, direction, maxDistance, 0, hits.first(collector.count()));
    return collector.count();
}

int CastSphere(const PhysicsWorld& world, Vector3 origin, float radius, Vector3 direction, float maxDistance,
               const QueryFilter& filter, std::span<RaycastHit> hits) {
    // A zero, negative or NaN radius finds nothing; it does not fall back to a ray.
    if (!Prepare(direction, maxDistance, hits) || !(radius > 0)) return 0;
    SweepCollector collector(filter, hits, maxDistance);
    const btSphereShape sphere(radius);
    // Both ends have the same rotation, so the sphere is swept in a straight line without turning.
    const btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(origin + direction * maxDistance));
    world.collisionWorld().convexSweepTest(&sphere, from, to, collector);
    DrawCast(world, origin, direction, maxDistance, radius, hits.first(collector.count()));
    return collector.count();
}

}  // namespace engine
