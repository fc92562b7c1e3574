/*
 * Makes rotations from angles, axes and directions, reads them back as angles, and blends between
 * them. LookRotation turns two directions into an orthonormal basis for FromBasis, or falls back
 * to FromToRotation when up gives no side axis. RotateTowards measures the gap with Angle and
 * covers part of it with SlerpUnclamped, which hands small arcs to LerpUnclamped. Builders given a
 * direction or axis of no length return the identity.
 */
#include "platform/engine/Quaternion.h"

namespace engine {
namespace {

// Wraps degrees into 0..360 (360 itself, which float rounding can produce, becomes 0).
float Wrap360(double degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which the next line turns into 270.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const auto result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// The rotation whose matrix has the orthonormal columns right, up, forward.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m11 = up.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root for a component that is large enough to divide by; s is four
    // times that component. The identity has trace 3, so s = 4 and w = 1. Half a turn about x has
    // trace -1 and m00 = 1, so the next branch gives s = 4 and x = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(up.z - forward.y) / s, (forward.x - right.z) / s, (right.y - up.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (up.x + right.y) / s, (forward.x + right.z) / s, (up.z - forward.y) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(up.x + right.y) / s, 0.25f * s, (forward.y + up.z) / s, (forward.x - right.z) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(forward.x + right.z) / s, (forward.y + up.z) / s, 0.25f * s, (right.y - up.x) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f,
                hz = z * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // The order matters: z turns first, then x, then y, and eulerAngles undoes exactly this order.
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // With R = Ry * Rx * Rz: R12 = -sin x, (R02, R22) = cos x (sin y, cos y), (R10, R11) = cos x (sin z, cos
    // z).
    const double qx = x, qy = y, qz = z, qw = w;
    const double r02 = 2 * (qx * qz + qw * qy), r22 = 1 - 2 * (qx * qx + qy * qy);
    const double r10 = 2 * (qx * qy + qw * qz), r11 = 1 - 2 * (qx * qx + qz * qz);
    const double r12 = 2 * (qy * qz - qw * qx);
    const double cosX = std::sqrt(r02 * r02 + r22 * r22);
    const double toDegrees = 180.0 / 3.14159265358979323846;
    // cosX is never negative, so x comes out within -90..90 before wrapping. Angles may therefore
    // return in another form: Euler(100, 0, 0) reads back as (80, 180, 180), the same rotation.
    const double ex = std::atan2(-r12, cosX);
    double ey, ez;
    if (cosX > 1e-6) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        const double r00 = 1 - 2 * (qy * qy + qz * qz), r20 = 2 * (qx * qz - qw * qy);
        // Only the combined turn can be recovered here: looking straight down with x = 90, y = 30
        // and z = 10 gives y = 20 and z = 0.
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return {Wrap360(ex * toDegrees), Wrap360(ey * toDegrees), Wrap360(ez * toDegrees)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 unit = axis.normalized();
    if (unit == Vector3::zero) return identity;
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    // Rounding can push w just past 1, where acos would return NaN.
    angle = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    // With almost no sine the axis is undefined and the division would blow up, so right stands
    // in.
    axis = s > 1e-6f ? Vector3{q.x / s, q.y / s, q.z / s} : Vector3::right;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero) return identity;
    const Vector3 r = Vector3::Cross(up, f).normalized();
    // An up that is zero or parallel to forward gives no side axis; the shortest turn from the z
    // axis is used, and the roll is whatever that leaves.
    if (r == Vector3::zero) return FromToRotation(Vector3::forward, f);
    // Up is rebuilt from the other two axes, so the caller's up need not be perpendicular to
    // forward.
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero || b == Vector3::zero) return identity;
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to a.
        Vector3 axis = Vector3::Cross(Vector3::right, a);
        // The cross product vanishes when a lies along right, so up is used instead.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and d is cos, so normalizing gives the half angle without
    // trigonometry: at 90 degrees w is 1 / sqrt(2), the cosine of 45. Near 180 degrees both parts
    // vanish, hence the branch above.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Gaps below about 0.16 degrees count as zero.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Negating b keeps its rotation but makes the blend take the shorter way round.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Nearly the same rotation: the arc is a line.
    if (cosTheta > 0.9995f) return LerpUnclamped(a, b, t);
    const float theta = std::acos(Mathf::Min(cosTheta, 1.0f));
    const float sinTheta = std::sin(theta);
    // The weights keep the turning speed even: with theta at 60 degrees and t = 0.5 both are 0.5 /
    // 0.866 = 0.577.
    const float wa = std::sin((1.0f - t) * theta) / sinTheta, wb = std::sin(t * theta) / sinTheta;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Snaps to the exact target and avoids dividing by zero.
    if (angle == 0.0f) return to;
    // A 90 degree gap with a step of 30 gives t = 1/3; the cap at 1 stops it passing the target.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
