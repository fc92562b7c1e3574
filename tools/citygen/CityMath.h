// Small vector and rotation helpers for the generator, on the city file's own types. The generator
// works in plain floats (no engine dependency) and writes orientations the way the engine reads them:
// y up, yaw 0 facing +z, yaw 90 facing +x.
#pragma once

#include <cmath>

#include "world/citymap/CityMap.h"

namespace citygen {

using Vec3 = CityMap::Vec3;
using Quat = CityMap::Quat;

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, Vec3 a) {
    return a * s;
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline float PlanarLength(Vec3 a) {
    return std::sqrt(a.x * a.x + a.z * a.z);
}
inline Vec3 Normalized(Vec3 a) {
    const float length = Length(a);
    return length > 1e-6f ? a * (1.0f / length) : Vec3{};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// The horizontal direction 90 degrees clockwise seen from above: the right-hand side of `heading`.
inline Vec3 RightOf(Vec3 heading) {
    return Normalized(Vec3{heading.z, 0, -heading.x});
}
// Yaw in degrees of a horizontal heading (0 = +z, 90 = +x).
inline float YawOf(Vec3 heading) {
    return std::atan2(heading.x, heading.z) * 57.2957795f;
}
inline Vec3 HeadingOf(float yawDegrees) {
    const float radians = yawDegrees * 0.0174532925f;
    return {std::sin(radians), 0, std::cos(radians)};
}

// The rotation whose forward (+z) axis looks along `forward` with its up axis towards `up`.
inline Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0}) {
    const Vec3 f = Normalized(forward);
    if (Length(f) < 0.5f) return {};
    Vec3 r = Normalized(Cross(up, f));
    if (Length(r) < 0.5f) r = Normalized(Cross(Vec3{0, 0, 1}, f));
    const Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f converted to a quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

// Wraps a coordinate of the periodic world into -size/2 .. size/2.
inline float Wrap(float value, float size) {
    const float half = size * 0.5f;
    float wrapped = std::fmod(value + half, size);
    if (wrapped < 0) wrapped += size;
    return wrapped - half;
}
// The shortest signed difference b - a on the periodic axis.
inline float WrappedDelta(float a, float b, float size) {
    return Wrap(b - a, size);
}
inline float WrappedPlanarDistance(Vec3 a, Vec3 b, float size) {
    const float dx = WrappedDelta(a.x, b.x, size);
    const float dz = WrappedDelta(a.z, b.z, size);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace citygen
