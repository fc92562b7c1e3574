// The curve of one traffic lane, on the lane's start-point object: from this object to EndPoint,
// bent by 0, 1 or 2 control points. The runtime reads positions, directions and the length from the
// cached points and the baked direction samples; the authoring operations edit the points.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector.h"
#include "platform/physics/RaycastHit.h"

class LaneBezierHandler : public engine::Component {
public:
    static constexpr int DirectionSamples = 11;  // CachedDir at t = 0, 0.1, ... 1

    // A ray cast (origin, direction, distance, layers) that fills `hit` and answers whether it hit.
    using SurfaceCast =
        std::function<bool(engine::Vector3 origin, engine::Vector3 direction, float maxDistance,
                           engine::LayerMask mask, engine::RaycastHit& hit)>;

    // ---- authoring fields (baked into the lane records)
    engine::Handle<engine::Transform> EndPoint;
    bool IsStartPoint = false;
    std::vector<engine::Handle<engine::Transform>> BezierPoints;  // 0, 1 or 2 control points
    std::vector<engine::Handle<LaneBezierHandler>> JointLanes;    // the start points that continue this lane
    bool IsIntersection = false;
    bool WaitForClearIntersection = false;
    bool DontWaitForThisLane = false;

    // ---- cache
    bool UseCache = false;
    float CachedLength = 0;  // 0 = not computed
    // P0 = this object's position, P1 and P2 = the control points (zero when absent), P3 = EndPoint's.
    std::array<engine::Vector3, 4> CachedPoints{};
    std::array<engine::Quaternion, DirectionSamples> CachedDir{};

    LaneBezierHandler();

    // ---- the curve
    // CachedPoints[i] for i in 0..3 (zero otherwise).
    engine::Vector3 GetPoint(int i) const;
    // Moves this object (0), a control point (1, 2) or the end point (3), then refreshes the cache.
    void SetPoint(int i, engine::Vector3 NewPos);
    // Refills CachedPoints from the transforms, when this is a start point with an end point.
    void UpdateCachedPoints();
    engine::Vector3 GetPosition(float t, bool UseBezierCurve) const;
    engine::Vector3 GetVelocity(float t) const;
    // The cached length when UseCache is set and it is known, else measured (and stored).
    float GetLength(int Accuracy, bool ForceRegen);
    // The baked direction sample nearest to t (t clamped to 0..1, halves rounded to even).
    engine::Quaternion GetDirection(float t) const;

    // ---- authoring operations
    void SwapStartAndEndPositions();
    // Drops the start, the end and each control point onto the "Road" surface found by a cast from 10
    // units above straight down over 1000 units, and logs the outcome per point.
    void SnapPointsToRoadSurface(const SurfaceCast& cast);
    // Adds a control point object "Bezier <n>" under this object, a third of the way along the curve.
    void AddBezierPoint();
    void RemoveBezierPoint(int PointID);

protected:
    void Awake() override;

private:
    int ControlPointCount() const { return static_cast<int>(BezierPoints.size()); }
    // Every editable point's transform, start first (moving the start may move its children).
    std::vector<engine::Transform*> EditablePoints();
};
