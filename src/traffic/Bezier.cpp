/*
 * Evaluates points, derivatives and approximate lengths of quadratic and cubic Bezier curves
 * straight from their control points, keeping no state between calls. Both length forms hand their
 * own point function to one sampling template, which holds the accuracy check and the summing.
 */
#include "traffic/Bezier.h"

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

using engine::Vector3;

namespace {

template <typename PointAt>
float SampledLength(int accuracy, PointAt pointAt) {
    if (accuracy <= 1) {
        engine::Log::Error("GetLength accuracy must be higher than 1!");
        return 0;
    }
    float length = 0;
    Vector3 last = pointAt(0.0f);
    for (int i = 1; i < accuracy; ++i) {
        // With accuracy 4 the samples fall at 0, 0.25, 0.5 and 0.75, so a straight cubic with
        // evenly spaced points, 8 units long, measures 6.
        const Vector3 point = pointAt(static_cast<float>(i) / static_cast<float>(accuracy));
        length += Vector3::Distance(last, point);
        last = point;
    }
    return length;
}

}  // namespace

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    t = engine::Mathf::Clamp01(t);
    const float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    // The result is change per unit of t: for 0, 1 and 4 on one axis, t = 0.5 gives 1 * 1 + 3 * 1
    // = 4.
    return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
}

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    t = engine::Mathf::Clamp01(t);
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    t = engine::Mathf::Clamp01(t);
    const float u = 1 - t;
    return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

float Bezier::GetLength(Vector3 p0, Vector3 p1, Vector3 p2, int accuracy) {
    return SampledLength(accuracy, [&](float t) { return GetPoint(p0, p1, p2, t); });
}

float Bezier::GetLength(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, int accuracy) {
    return SampledLength(accuracy, [&](float t) { return GetPoint(p0, p1, p2, p3, t); });
}
