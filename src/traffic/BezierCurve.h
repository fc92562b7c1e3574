// A general multi-segment Bezier path on a scene object: segment i is the cubic through the points
// 3i .. 3i + 3 of Points (local to the object unless asked for world space). A segment whose two
// inner points are both at the origin marks a teleport. Nothing in traffic uses it; paths do.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector.h"

class BezierCurve : public engine::Component {
public:
    std::vector<engine::Vector3> Points;
    bool ScriptDisabled = false;
    bool IsPlayerPath = false;
    // Editor display settings.
    float DisplayMargin = 0;
    bool DisplayCenter = false;
    bool DrawLinkLines = true;
    float OpacityOfHidden = 0.25f;

    BezierCurve() { receivesFrameCallbacks_ = false; }

    // Points[i], or zero for an index outside the list.
    engine::Vector3 GetPointPos(int i) const;
    // The segment's cubic at t, offset by this object's position when InWorldSpace. A segment that
    // runs past the end of Points logs "Invalid wanted point, there isn't enough points available!"
    // and gives zero (as do the other segment queries).
    engine::Vector3 GetPoint(float t, int StartingPoint, bool InWorldSpace) const;
    bool IsTeleportPoint(int StartingPoint) const;
    float GetLength(int StartingPoint, int Accuracy) const;
    engine::Vector3 GetVelocity(float t, int StartingPoint) const;
    engine::Vector3 GetDirection(float t, int StartingPoint) const;

private:
    // The first point index of a complete segment, or -1 (logged).
    int SegmentStart(int StartingPoint) const;
};
