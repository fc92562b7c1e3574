/*
 * Reads a flat point list as a chain of cubics in which neighbouring segments share an end point,
 * and leaves the curve maths to Bezier. The point, length and velocity queries first turn the
 * segment number into a checked index through SegmentStart; the teleport test does its own check
 * and stays silent on a bad number.
 */
#include "traffic/BezierCurve.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "traffic/Bezier.h"

using engine::Vector3;

Vector3 BezierCurve::GetPointPos(int i) const {
    return i >= 0 && i < static_cast<int>(Points.size()) ? Points[i] : Vector3::zero;
}

int BezierCurve::SegmentStart(int StartingPoint) const {
    const int first = StartingPoint * 3;
    // The segment's fourth point must exist too: 7 points hold segments 0 and 1, while segment 2
    // would start at 6 and need index 9.
    if (StartingPoint < 0 || first + 3 >= static_cast<int>(Points.size())) {
        engine::Log::Error("Invalid wanted point, there isn't enough points available!");
        return -1;
    }
    return first;
}

Vector3 BezierCurve::GetPoint(float t, int StartingPoint, bool InWorldSpace) const {
    const int first = SegmentStart(StartingPoint);
    if (first < 0) return Vector3::zero;
    const Vector3 point =
        Bezier::GetPoint(Points[first], Points[first + 1], Points[first + 2], Points[first + 3], t);
    return InWorldSpace ? point + transform().position() : point;
}

bool BezierCurve::IsTeleportPoint(int StartingPoint) const {
    const int first = StartingPoint * 3;
    if (StartingPoint < 1 || first + 2 >= static_cast<int>(Points.size())) return false;
    // The limit applies to squared length, so an inner point counts as being at the origin within
    // about 0.00001 units. Segment 0 is never a teleport.
    return Points[first + 1].sqrMagnitude() < 1e-10f && Points[first + 2].sqrMagnitude() < 1e-10f;
}

float BezierCurve::GetLength(int StartingPoint, int Accuracy) const {
    const int first = SegmentStart(StartingPoint);
    if (first < 0) return 0;
    return Bezier::GetLength(Points[first], Points[first + 1], Points[first + 2], Points[first + 3],
                             Accuracy);
}

Vector3 BezierCurve::GetVelocity(float t, int StartingPoint) const {
    const int first = SegmentStart(StartingPoint);
    if (first < 0) return Vector3::zero;
    return Bezier::GetFirstDerivative(Points[first], Points[first + 1], Points[first + 2], Points[first + 3],
                                      t);
}

Vector3 BezierCurve::GetDirection(float t, int StartingPoint) const {
    return GetVelocity(t, StartingPoint).normalized();
}
