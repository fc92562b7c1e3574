// Conversions between the engine's maths types and Bullet's. Module-internal: game code never sees
// Bullet. Both use the same component conventions (y up, the same quaternion and cross-product
// formulas), so the conversions copy components unchanged.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {

inline btVector3 ToBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBullet(Quaternion rotation, Vector3 position) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}

inline Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// A rigid pose (no scale), the unit in which bodies and collider placements are kept.
struct Pose {
    Vector3 position;
    Quaternion rotation;

    static Pose FromBullet(const btTransform& t) {
        return {engine::FromBullet(t.getOrigin()), engine::FromBullet(t.getRotation())};
    }
    btTransform ToBullet() const { return engine::ToBullet(rotation, position); }
    Vector3 TransformPoint(Vector3 p) const { return position + rotation * p; }
    Pose operator*(const Pose& local) const {
        return {TransformPoint(local.position), (rotation * local.rotation).normalized()};
    }
    Pose Inverse() const {
        const Quaternion inverse = Quaternion::Inverse(rotation);
        return {inverse * -position, inverse};
    }
    // Within `metres` of each other and turned by less than about `radians`.
    bool Near(const Pose& other, float metres, float radians) const {
        const Quaternion& q = rotation;
        const Quaternion& r = other.rotation;
        const float dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
        const float gap = 1.0f - (dot < 0 ? -dot : dot);  // about angle^2 / 8
        return (position - other.position).sqrMagnitude() <= metres * metres &&
               gap <= radians * radians * 0.125f;
    }
    // Bit for bit the same.
    bool Same(const Pose& o) const {
        return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
               rotation.x == o.rotation.x && rotation.y == o.rotation.y && rotation.z == o.rotation.z &&
               rotation.w == o.rotation.w;
    }
};

}  // namespace engine
