/*
 * Holds the shape of one traffic lane and the tools that edit it. Position, velocity and length
 * are worked out from CachedPoints, and the direction is looked up in CachedDir, so reading a lane
 * touches no transform. The editing methods move or create transforms and then call
 * UpdateCachedPoints, which is what makes a change visible to the readers. That refresh covers the
 * four points alone: a stored length stays until GetLength measures again, and the direction
 * samples are not rebuilt here.
 */
#include "traffic/LaneBezierHandler.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Runtime.h"
#include "traffic/Bezier.h"

using engine::Quaternion;
using engine::Vector3;

LaneBezierHandler::LaneBezierHandler() {
    receivesFrameCallbacks_ = false;
    // With identity in every sample, GetDirection returns a valid rotation even before any samples
    // have been baked.
    CachedDir.fill(Quaternion::identity);
}

void LaneBezierHandler::Awake() {
    UpdateCachedPoints();
}

Vector3 LaneBezierHandler::GetPoint(int i) const {
    return i >= 0 && i < 4 ? CachedPoints[i] : Vector3::zero;
}

// Index i maps to BezierPoints[i - 1] for the two control points. An index without a target moves
// nothing: with one control point, i = 2 fails the 2 <= 1 test.
void LaneBezierHandler::SetPoint(int i, Vector3 NewPos) {
    if (i == 0) {
        transform().SetPosition(NewPos);
    } else if ((i == 1 || i == 2) && i <= ControlPointCount() && BezierPoints[i - 1]) {
        BezierPoints[i - 1]->SetPosition(NewPos);
    } else if (i == 3 && EndPoint) {
        EndPoint->SetPosition(NewPos);
    }
    UpdateCachedPoints();
}

void LaneBezierHandler::UpdateCachedPoints() {
    // Leaving early keeps the points already cached instead of overwriting them with zeros.
    if (!IsStartPoint || !EndPoint) return;
    auto control = [&](int index) {
        return index < ControlPointCount() && BezierPoints[index] ? BezierPoints[index]->position()
                                                                  : Vector3::zero;
    };
    CachedPoints = {transform().position(), control(0), control(1), EndPoint->position()};
}

Vector3 LaneBezierHandler::GetPosition(float t, bool UseBezierCurve) const {
    const Vector3 p0 = CachedPoints[0], p3 = CachedPoints[3];
    // Both ends return the cached point itself, free of rounding. Other values are not clamped, so
    // on a straight lane t = 1.5 lands beyond the end.
    if (t == 0) return p0;
    if (t == 1) return p3;
    if (UseBezierCurve && ControlPointCount() >= 2)
        return Bezier::GetPoint(p0, CachedPoints[1], CachedPoints[2], p3, t);
    if (UseBezierCurve && ControlPointCount() == 1) return Bezier::GetPoint(p0, CachedPoints[1], p3, t);
    return p0 + (p3 - p0) * t;
}

Vector3 LaneBezierHandler::GetVelocity(float t) const {
    const Vector3 p0 = CachedPoints[0], p3 = CachedPoints[3];
    if (ControlPointCount() >= 2)
        return Bezier::GetFirstDerivative(p0, CachedPoints[1], CachedPoints[2], p3, t);
    if (ControlPointCount() == 1) return Bezier::GetFirstDerivative(p0, CachedPoints[1], p3, t);
    // The derivative of the straight line is constant and unnormalised: its size is the distance
    // between the ends.
    return p3 - p0;
}

float LaneBezierHandler::GetLength(int Accuracy, bool ForceRegen) {
    // Zero means not measured, so a lane of zero length is measured on each call. The result is
    // stored even when UseCache is off.
    if (CachedLength > 0 && UseCache && !ForceRegen) return CachedLength;
    const Vector3 p0 = CachedPoints[0], p3 = CachedPoints[3];
    if (ControlPointCount() >= 2)
        CachedLength = Bezier::GetLength(p0, CachedPoints[1], CachedPoints[2], p3, Accuracy);
    else if (ControlPointCount() == 1)
        CachedLength = Bezier::GetLength(p0, CachedPoints[1], p3, Accuracy);
    else
        CachedLength = Vector3::Distance(p0, p3);
    return CachedLength;
}

Quaternion LaneBezierHandler::GetDirection(float t) const {
    // Clamping keeps the index within 0 to 10, the bounds of the 11 samples; t = 0.32 gives 3.2
    // and reads sample 3.
    const int index = engine::Mathf::RoundToInt(engine::Mathf::Clamp01(t) * 10);
    return CachedDir[index];
}

// ---------------------------------------------------------------- authoring

std::vector<engine::Transform*> LaneBezierHandler::EditablePoints() {
    std::vector<engine::Transform*> points{&transform()};
    if (EndPoint) points.push_back(EndPoint.get());
    for (const auto& point : BezierPoints) {
        if (point) points.push_back(point.get());
    }
    return points;
}

void LaneBezierHandler::SwapStartAndEndPositions() {
    if (!EndPoint) return;
    // All positions are read before the first write, because moving the start may carry its
    // children.
    const Vector3 start = transform().position(), end = EndPoint->position();
    // The control points swap too, so the lane keeps its shape and only runs the other way.
    std::vector<Vector3> controls;
    // A null handle still adds an entry, so the indices of both lists stay aligned.
    for (const auto& point : BezierPoints) controls.push_back(point ? point->position() : Vector3::zero);
    transform().SetPosition(end);
    EndPoint->SetPosition(start);
    for (size_t i = 0; i < BezierPoints.size(); ++i) {
        // Mirrored order: of two points, 0 takes the place of 1 and the reverse. A single point
        // gets its own old position back, which undoes any carrying.
        if (BezierPoints[i]) BezierPoints[i]->SetPosition(controls[controls.size() - 1 - i]);
    }
    UpdateCachedPoints();
}

void LaneBezierHandler::SnapPointsToRoadSurface(const SurfaceCast& cast) {
    const engine::LayerMask road = engine::LayerMask::GetMask({"Road"});
    std::vector<engine::Transform*> points = EditablePoints();
    // Cast for every point before moving any: moving the start may carry its children along.
    std::vector<Vector3> targets;
    std::vector<bool> found;
    for (engine::Transform* point : points) {
        engine::RaycastHit hit;
        const Vector3 at = point->position();
        // An empty cast counts as a miss. Only the height changes on a hit: a point at (3, 5, 7)
        // casts from y = 15, and a hit at y = 2 puts it at (3, 2, 7).
        const bool didHit = cast && cast(at + Vector3::up * 10, Vector3::down, 1000, road, hit);
        targets.push_back(didHit ? Vector3(at.x, hit.point.y, at.z) : at);
        found.push_back(didHit);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        // A point without a surface goes back where it was, in case moving the start carried it.
        points[i]->SetPosition(targets[i]);
        const std::string& name = points[i]->gameObject().name;
        if (found[i])
            engine::Log::Info("{} snapped to road surface!", name);
        else
            engine::Log::Info("Could not find any valid surfaces below {} to snap to!", name);
    }
    UpdateCachedPoints();
}

void LaneBezierHandler::AddBezierPoint() {
    if (ControlPointCount() >= 2) return;  // a lane curve takes at most two control points
    // Sampled before the new point joins the list, so it lies on the curve as it was until now.
    const Vector3 at = GetPosition(0.333f, true);
    engine::GameObject* point =
        engine::GameObject::Create("Bezier " + std::to_string(ControlPointCount() + 1), &transform());
    point->transform().SetPosition(at);
    BezierPoints.emplace_back(&point->transform());
    UpdateCachedPoints();
}

void LaneBezierHandler::RemoveBezierPoint(int PointID) {
    if (PointID < 0 || PointID >= ControlPointCount()) return;
    // The object goes first, while the list still holds the handle that leads to it.
    if (BezierPoints[PointID]) engine::Destroy(&BezierPoints[PointID]->gameObject());
    // Later points move down: after removing 0 of two, the former point 1 is cached as P1.
    BezierPoints.erase(BezierPoints.begin() + PointID);
    UpdateCachedPoints();
}
