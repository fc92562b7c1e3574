// The component on every rider model: the catalogue facts it was built from, the rider's root, its
// rig (the transform that carries the animator, with the hips at its origin) and pelvis, and every
// bone of its skeleton, for the animation, IK and ragdoll that move it.
#pragma once

#include <array>

#include "platform/anim/HumanPose.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "vehicle/RiderDefinition.h"

class RiderConfig : public engine::Component, public RiderDefinition {
public:
    engine::Handle<engine::GameObject> riderObj;
    // Placed at zero under the bike's rider spawn point, which puts the hips on the seat.
    engine::Handle<engine::Transform> riderTransform;
    engine::Handle<engine::Transform> riderPelvisTransform;
    // Index = engine::HumanBone; each bone's object is named as engine::HumanBoneName gives.
    std::array<engine::Handle<engine::Transform>, engine::HumanBoneCount> bones;

    engine::Transform* bone(engine::HumanBone which) const { return bones[static_cast<size_t>(which)].get(); }

protected:
    // In the garage the rider stands by: its animator plays "Idle_NoBike".
    void Awake() override;
};
