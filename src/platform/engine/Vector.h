// 2-, 3- and 4-component float vectors in the engine's conventions: left-handed, y up, z forward,
// angles in degrees. == and != are tolerant: vectors closer than 1e-5 are equal.
// The arithmetic is inline (it is on every per-frame path); the angle and damping helpers are in
// Vector.cpp.
#pragma once

#include <cassert>
#include <cmath>

#include "platform/engine/Mathf.h"

namespace engine {

// A plain value type, passed by value throughout. Default construction gives the zero vector, and
// the fields may be written freely because nothing is cached from them.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    // Only declared here, because the struct is still incomplete inside its own body; the values
    // follow once it is complete.
    static const Vector2 zero, one, up, down, left, right;

    // The index is checked only while assert is enabled. With NDEBUG defined, any index other than
    // 0 reads y.
    constexpr float operator[](int i) const { return assert(i >= 0 && i < 2), i == 0 ? x : y; }
    constexpr float& operator[](int i) { return assert(i >= 0 && i < 2), i == 0 ? x : y; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing lengths, and it saves the square root. Components beyond about 1.8e19
    // overflow to infinity when squared, which affects magnitude() as well.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Unit vector in the same direction; zero when the vector is shorter than 1e-5.
    Vector2 normalized() const;
    // Works in place and so loses the length; a vector too short to normalize becomes zero.
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    // Takes any t: values outside 0..1 continue the line beyond a or b, whereas Lerp stops at the
    // ends. A constant expression can use it only after the definition further down.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Shortens v to maxLength and keeps its direction; a vector already short enough comes back
    // unchanged.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Angle in degrees, positive counter-clockwise (from x towards y), -180..180.
    static float SignedAngle(Vector2 from, Vector2 to);
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    static const Vector3 zero, one, up, down, left, right, forward, back;

    // As in Vector2, the last component doubles as the fallback: without assert, any index other
    // than 0 and 1 reads z.
    constexpr float operator[](int i) const { return assert(i >= 0 && i < 3), i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return assert(i >= 0 && i < 3), i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; zero when the vector is shorter than 1e-5.
    Vector3 normalized() const;
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Left-handed: Cross(up, forward) == right.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b);
    static float Distance(Vector3 a, Vector3 b);
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Steps towards target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // The part of v that runs along onNormal, which need not have unit length.
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // What is left of v once its part along planeNormal is removed; the normal need not have unit
    // length.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    // Unlike the projections, this needs a normal of unit length, because it does not divide by
    // the squared length.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal);
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static constexpr Vector3 Min(Vector3 a, Vector3 b);
    static constexpr Vector3 Max(Vector3 a, Vector3 b);
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle in degrees, -180..180, signed by which side of axis the turn from -> to goes.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Critically damped spring towards target; velocity is the caller's state between calls.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

// Carries the arithmetic, dot product and interpolation of the smaller vectors, but no
// normalizing, clamping or angle helpers.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static const Vector4 zero, one;

    constexpr float operator[](int i) const {
        return assert(i >= 0 && i < 4), i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float& operator[](int i) {
        return assert(i >= 0 && i < 4), i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t);
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
};

// These definitions are inline so that several source files can include the header without
// duplicate symbols, and constexpr so that they are set before any dynamic initialization runs.
inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};

inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};

inline constexpr Vector4 Vector4::zero{0, 0, 0, 0};
inline constexpr Vector4 Vector4::one{1, 1, 1, 1};

// --- conversions --------------------------------------------------------------------------------
constexpr Vector3 ToVector3(Vector2 v, float z = 0) {
    return {v.x, v.y, z};
}
// Drops z, so converting back gives the original only if that z is passed in again.
constexpr Vector2 ToVector2(Vector3 v) {
    return {v.x, v.y};
}
// w defaults to 0, under which a 4x4 matrix would ignore its translation; pass 1 for a point.
constexpr Vector4 ToVector4(Vector3 v, float w = 0) {
    return {v.x, v.y, v.z, w};
}
// Drops w without dividing by it, so a homogeneous position must be divided by the caller first.
constexpr Vector3 ToVector3(Vector4 v) {
    return {v.x, v.y, v.z};
}

// --- operators ----------------------------------------------------------------------------------
constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(Vector2 a, float d) {
    return {a.x * d, a.y * d};
}
constexpr Vector2 operator*(float d, Vector2 a) {
    return {a.x * d, a.y * d};
}
// A zero divisor is not checked: by IEEE rules the components become infinite or NaN. Callers in
// this header test the length before dividing by it.
constexpr Vector2 operator/(Vector2 a, float d) {
    return {a.x / d, a.y / d};
}
// Compares the squared distance with 1e-5 squared: (0, 0) and (0.000005, 0) give 2.5e-11 and are
// equal. Equality is therefore not transitive, which rules it out for hashing or as a key. A NaN
// component makes a vector unequal even to itself. No operator!= is declared, since C++20 derives
// it from this one.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float d) {
    return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3 operator*(float d, Vector3 a) {
    return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3 operator/(Vector3 a, float d) {
    return {a.x / d, a.y / d, a.z / d};
}
// Tolerates the same 1e-5 distance over all three components together, not 1e-5 for each.
constexpr bool operator==(Vector3 a, Vector3 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(Vector4 a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator*(float d, Vector4 a) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator/(Vector4 a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
// The distance includes w, so two vectors that differ only in w by 1 are unequal.
constexpr bool operator==(Vector4 a, Vector4 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}

// One template serves the three vector types. V is deduced from both operands, so they must have
// the same type; the constraint keeps these operators from matching unrelated types.
template <typename V>
requires std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>
constexpr V& operator+=(V& a, V b) {
    return a = a + b;
}
template <typename V>
requires std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>
constexpr V& operator-=(V& a, V b) {
    return a = a - b;
}
// Only the vector decides V here, so the factor may be any type that converts to float.
template <typename V>
requires std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>
constexpr V& operator*=(V& a, float d) {
    return a = a * d;
}
template <typename V>
requires std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>
constexpr V& operator/=(V& a, float d) {
    return a = a / d;
}

// --- inline members -----------------------------------------------------------------------------
inline Vector2 Vector2::normalized() const {
    const float length = magnitude();
    return length > 1e-5f ? *this / length : zero;
}
inline float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}
// t = 0 returns a exactly, while t = 1 can miss b by a rounding error because b is rebuilt from a
// and the difference.
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// From (0, 0) towards (10, 0), a step of 3 gives (3, 0) and a step of 12 gives the target itself.
// A negative step moves away: -2 gives (-2, 0).
inline Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.sqrMagnitude();
    // Squared lengths are compared, so the root is taken only for a real step. The zero test
    // prevents a division by zero below, and the sign test matters because squaring would make a
    // negative step look like a large positive one.
    if (sqrDistance == 0 || (maxDistanceDelta >= 0 && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}
// (3, 4) with a limit of 2.5 has 25 > 6.25 and becomes (1.5, 2). A zero vector never passes the
// test, so the division is by a positive length. The limit must not be negative, since squaring
// hides its sign and the scaling would flip the vector.
inline Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    return sqr > maxLength * maxLength ? v / std::sqrt(sqr) * maxLength : v;
}

inline Vector3 Vector3::normalized() const {
    const float length = magnitude();
    return length > 1e-5f ? *this / length : zero;
}
// The result is perpendicular to both inputs and zero when they are parallel. Swapping the
// arguments flips its sign, which is what gives SignedAngle its direction.
constexpr Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vector3::Distance(Vector3 a, Vector3 b) {
    return (a - b).magnitude();
}
constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// Returns target itself on arrival, so a caller can compare with it to see that the move has
// ended.
inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.sqrMagnitude();
    if (sqrDistance == 0 || (maxDistanceDelta >= 0 && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}
// (3, 4, 0) on (2, 0, 0) has dot product 6 and squared length 4, so the factor is 1.5 and the
// result (3, 0, 0). Dividing by the squared length makes up for a normal that is not unit length.
inline Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    // A normal of almost no length has no direction to project on, and dividing by its squared
    // length would give huge or NaN values.
    if (sqr < Mathf::Epsilon) return zero;
    return onNormal * (Dot(v, onNormal) / sqr);
}
// With a zero normal Project returns zero, so v comes back unchanged.
inline Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}
// (1, -1, 0) against the normal (0, 1, 0) has dot product -1, so twice the normal is added and the
// result is (1, 1, 0).
constexpr Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}
inline Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    return sqr > maxLength * maxLength ? v / std::sqrt(sqr) * maxLength : v;
}
// Works per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1, 4,
// 2).
constexpr Vector3 Vector3::Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}
constexpr Vector3 Vector3::Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

constexpr Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

}  // namespace engine
