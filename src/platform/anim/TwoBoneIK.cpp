#include "platform/anim/TwoBoneIK.h"

#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"

namespace engine {

namespace {

// Turns `bone` so that the world direction `from` (measured from the bone) becomes `to`.
void TurnBone(Transform& bone, Vector3 from, Vector3 to) {
    if (from.sqrMagnitude() < 1e-12f || to.sqrMagnitude() < 1e-12f) return;
    bone.SetRotation(Quaternion::FromToRotation(from, to) * bone.rotation());
}

}  // namespace

void TwoBoneIK::Solve(Transform& upper, Transform& lower, Transform& end, Vector3 target, Vector3 hint,
                      float weight) {
    weight = Mathf::Clamp01(weight);
    if (weight <= 0) return;
    const Vector3 root = upper.position();
    const Vector3 middle = lower.position();
    const Vector3 tip = end.position();
    const Vector3 goal = Vector3::Lerp(tip, target, weight);

    const float upperLength = Vector3::Distance(root, middle);
    const float lowerLength = Vector3::Distance(middle, tip);
    if (upperLength < 1e-5f || lowerLength < 1e-5f) return;
    Vector3 toGoal = goal - root;
    const float reach = upperLength + lowerLength;
    const float distance =
        Mathf::Clamp(toGoal.magnitude(), Mathf::Abs(upperLength - lowerLength) + 1e-4f, reach - 1e-4f);
    if (toGoal.sqrMagnitude() < 1e-10f) return;
    const Vector3 axis = toGoal.normalized();

    // The bend plane: the hint's offset from the root-goal line.
    Vector3 bend = (hint - root) - axis * Vector3::Dot(hint - root, axis);
    if (bend.sqrMagnitude() < 1e-10f) bend = (middle - root) - axis * Vector3::Dot(middle - root, axis);
    if (bend.sqrMagnitude() < 1e-10f) return;
    bend = bend.normalized();

    // Law of cosines: how far along the axis, and out of it, the middle joint sits.
    const float along =
        (upperLength * upperLength - lowerLength * lowerLength + distance * distance) / (2 * distance);
    const float out = Mathf::Sqrt(Mathf::Max(0.0f, upperLength * upperLength - along * along));
    const Vector3 wantedMiddle = root + axis * along + bend * out;

    TurnBone(upper, middle - root, wantedMiddle - root);
    TurnBone(lower, end.position() - lower.position(), goal - lower.position());
}

}  // namespace engine
