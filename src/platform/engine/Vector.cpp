/*
 * Angles in 2D and 3D share one helper, and the signed versions multiply its result by the sign of
 * a cross product. SmoothDamp advances a position and the caller's velocity by one time step.
 */
#include "platform/engine/Vector.h"

namespace engine {
namespace {

// acos of the cosine between two vectors given their dot product and squared lengths, in degrees.
float AngleFromDot(float dot, float sqrLengthProduct) {
    // The root of the product of squared lengths is the product of the lengths, so one square root
    // serves both vectors.
    const float denominator = std::sqrt(sqrLengthProduct);
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    return std::acos(Mathf::Clamp(dot / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

}  // namespace

float Vector2::Angle(Vector2 from, Vector2 to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The floor keeps omega finite: a smoothTime of 0 becomes 0.0001, giving omega 20000.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 originalTarget = target;
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    // The spring pulls from at most maxSpeed * smoothTime away, so a far target is replaced by a
    // nearer one on the same line; originalTarget keeps the real one for the check below.
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if (Dot(originalTarget - current, output - originalTarget) > 0) {
        // A positive dot product means output lies beyond the target as seen from current. The
        // velocity is dropped too, or the next call would carry on past it.
        output = originalTarget;
        velocity = zero;
    }
    return output;
}

}  // namespace engine
