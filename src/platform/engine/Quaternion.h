// Rotations as unit quaternions, in the engine's conventions: left-handed, y up, angles in degrees,
// a positive angle turns clockwise when looking along the axis (Euler(0, 90, 0) * forward == right).
// Euler angles are applied Z first, then X, then Y (q = qY * qX * qZ) and read back in 0..360.
// Products and rotating vectors are inline; building and reading rotations is in Quaternion.cpp.
#pragma once

#include <cmath>

#include "platform/engine/Vector.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static const Quaternion identity;

    // --- building ---
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // A zero axis gives the identity.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Looks along forward with the y axis as close to up as possible. A zero forward gives the
    // identity; an up parallel to forward gives the shortest turn from Vector3::forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    // The shortest rotation taking the direction from onto the direction to.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // --- reading ---
    // Euler angles in 0..360, such that Euler(q.eulerAngles()) == q; x is read back in -90..90
    // (as 270..360 and 0..90).
    Vector3 eulerAngles() const;
    // angle in degrees (0..360) and a unit axis; the identity gives 0 around (1, 0, 0).
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // --- combining ---
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees (0..180) between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    static constexpr Quaternion Inverse(Quaternion q);
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    // Component-wise interpolation along the shorter arc, normalised; t clamped to 0..1.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Constant-speed interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegreesDelta (never past to).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
};

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

// Applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q must be a unit quaternion).
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part of q.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

constexpr Quaternion& operator*=(Quaternion& a, Quaternion b) {
    return a = a * b;
}

// True when both describe (nearly) the same rotation, q and -q included.
constexpr bool operator==(Quaternion a, Quaternion b) {
    return Mathf::Abs(Quaternion::Dot(a, b)) > 0.999999f;
}

constexpr Quaternion Quaternion::Inverse(Quaternion q) {
    const float sqr = Dot(q, q);
    if (sqr <= 0) return identity;
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

inline Quaternion Quaternion::Normalize(Quaternion q) {
    const float length = std::sqrt(Dot(q, q));
    if (length < Mathf::Epsilon) return identity;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace engine
