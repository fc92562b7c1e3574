#include "vehicle/RiderPoser.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/RiderConfig.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using Bone = RiderConfig::Bone;

namespace {

// Every bone hangs along its own -y in the rest pose.
const Vector3 Along = Vector3::down;

void Rest(RiderConfig& rider) {
    for (const auto& bone : rider.bones) {
        if (bone) bone->SetLocalRotation(Quaternion::identity);
    }
    const RiderModelFactory::Segments& s = rider.model.segments;
    if (Transform* pelvis = rider.bone(Bone::Pelvis))
        pelvis->SetLocalPosition({0, s.foot.y + s.shin.y + s.thigh.y, 0});
}

// Turns `bone` (keeping where it is) so that its length points at `target`.
void Aim(Transform& bone, Vector3 target) {
    const Vector3 want = target - bone.position();
    if (want.sqrMagnitude() < 1e-8f) return;
    const Vector3 now = bone.rotation() * Along;
    bone.SetRotation(Quaternion::FromToRotation(now, want.normalized()) * bone.rotation());
}

// Bends a two-bone limb so that its end reaches `target` (or stretches towards it), the middle joint
// bending towards `hint`.
void Reach(Transform& upper, Transform& lower, float upperLength, float lowerLength, Vector3 target,
           Vector3 hint) {
    const Vector3 root = upper.position();
    const Vector3 toTarget = target - root;
    const float distance =
        engine::Mathf::Clamp(toTarget.magnitude(), 1e-3f, (upperLength + lowerLength) * 0.999f);
    const Vector3 along = toTarget.normalized();
    const float cosine =
        engine::Mathf::Clamp((upperLength * upperLength + distance * distance - lowerLength * lowerLength) /
                                 (2 * upperLength * distance),
                             -1.0f, 1.0f);
    Vector3 bend = hint - along * Vector3::Dot(hint, along);
    bend =
        bend.sqrMagnitude() < 1e-8f ? Vector3::Cross(along, Vector3::right).normalized() : bend.normalized();
    const Vector3 middle =
        root + along * (upperLength * cosine) + bend * (upperLength * std::sqrt(1 - cosine * cosine));
    Aim(upper, middle);
    Aim(lower, root + along * distance);
}

}  // namespace

void RiderPoser::StandIdle(RiderConfig& rider) {
    Rest(rider);
    // Relaxed: arms a little away from the body and bent, weight on the right leg, head turned a touch.
    const auto turn = [&](Bone bone, Vector3 euler) {
        if (Transform* t = rider.bone(bone)) t->SetLocalRotation(Quaternion::Euler(euler));
    };
    turn(Bone::LeftUpperArm, {4, 0, -9});
    turn(Bone::RightUpperArm, {4, 0, 9});
    turn(Bone::LeftForearm, {-14, 0, 0});
    turn(Bone::RightForearm, {-10, 0, 0});
    turn(Bone::LeftThigh, {-3, 0, -3});
    turn(Bone::RightThigh, {0, 0, 2});
    turn(Bone::LeftShin, {5, 0, 0});
    turn(Bone::Spine, {2, 0, 0});
    turn(Bone::Head, {-2, 8, 0});
}

void RiderPoser::SitOn(RiderConfig& rider, const BikeConfig& bike) {
    Rest(rider);
    const RiderModelFactory::Segments& s = rider.model.segments;
    Transform* pelvis = rider.bone(Bone::Pelvis);
    Transform* spine = rider.bone(Bone::Spine);
    Transform* head = rider.bone(Bone::Head);
    const BikeConfig::IKPointsClass& ik = bike.bikeAnimationSettings.IKPoints;
    if (!pelvis || !spine || !head || !ik.RightHand || !ik.LeftHand || !ik.RightFoot || !ik.LeftFoot) return;
    // On the seat: the rider's root is the seat's top.
    pelvis->SetLocalPosition({0, s.pelvis.y * 0.5f, 0});
    // Lean forward until the grips are within a comfortable reach of the shoulders.
    const float arm = s.upperArm.y + s.forearm.y;
    Transform* rightShoulder = rider.bone(Bone::RightUpperArm);
    float lean = 5;
    for (; lean < 60; lean += 2.5f) {
        spine->SetLocalRotation(Quaternion::Euler(lean, 0, 0));
        if (!rightShoulder ||
            Vector3::Distance(rightShoulder->position(), ik.RightHand->position()) < arm * 0.88f)
            break;
    }
    head->SetLocalRotation(Quaternion::Euler(-lean * 0.85f, 0, 0));
    const Vector3 up = bike.transform().up(), forward = bike.transform().forward(),
                  right = bike.transform().right();
    struct Limb {
        Bone upper, lower, end;
        const engine::Handle<Transform>& target;
        float upperLength, lowerLength;
        Vector3 hint;
    };
    const Limb limbs[] = {
        {Bone::RightUpperArm, Bone::RightForearm, Bone::RightHand, ik.RightHand, s.upperArm.y, s.forearm.y,
         right * 0.8f - up * 0.6f - forward * 0.2f},
        {Bone::LeftUpperArm, Bone::LeftForearm, Bone::LeftHand, ik.LeftHand, s.upperArm.y, s.forearm.y,
         -right * 0.8f - up * 0.6f - forward * 0.2f},
        {Bone::RightThigh, Bone::RightShin, Bone::RightFoot, ik.RightFoot, s.thigh.y, s.shin.y,
         forward + up * 0.5f + right * 0.25f},
        {Bone::LeftThigh, Bone::LeftShin, Bone::LeftFoot, ik.LeftFoot, s.thigh.y, s.shin.y,
         forward + up * 0.5f - right * 0.25f},
    };
    for (const Limb& limb : limbs) {
        Transform* upper = rider.bone(limb.upper);
        Transform* lower = rider.bone(limb.lower);
        if (!upper || !lower) continue;
        // A foot's joint is its ankle, above the peg by the foot's height.
        const bool leg = limb.upper == Bone::RightThigh || limb.upper == Bone::LeftThigh;
        const Vector3 target = limb.target->position() + (leg ? up * s.foot.y : Vector3::zero);
        Reach(*upper, *lower, limb.upperLength, limb.lowerLength, target, limb.hint);
        if (Transform* end = rider.bone(limb.end)) {
            // Feet flat on the pegs; hands round the grips.
            end->SetRotation(leg ? bike.transform().rotation() : lower->rotation());
        }
    }
}
