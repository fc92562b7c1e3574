// The component on every rider model: the catalogue facts it was built from, the rider's root and
// pelvis, and every bone of its skeleton, for the animation, IK and ragdoll that move it.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "vehicle/RiderDefinition.h"

class RiderConfig : public engine::Component, public RiderDefinition {
public:
    enum class Bone {
        Pelvis,
        Spine,
        Chest,
        Head,
        LeftUpperArm,
        LeftForearm,
        LeftHand,
        RightUpperArm,
        RightForearm,
        RightHand,
        LeftThigh,
        LeftShin,
        LeftFoot,
        RightThigh,
        RightShin,
        RightFoot,
        Count
    };
    static constexpr size_t BoneCount = static_cast<size_t>(Bone::Count);

    engine::Handle<engine::GameObject> riderObj;
    // Placed at zero under the bike's rider spawn point; the rider's root.
    engine::Handle<engine::Transform> riderTransform;
    engine::Handle<engine::Transform> riderPelvisTransform;
    // Index = Bone.
    std::array<engine::Handle<engine::Transform>, BoneCount> bones;

    engine::Transform* bone(Bone which) const { return bones[static_cast<size_t>(which)].get(); }
    // The bone's object name, as the ragdoll description names it ("Pelvis", "LeftForearm", ...).
    static std::string_view BoneName(Bone which);
    // False for a name that is no bone.
    static bool FindBone(std::string_view name, Bone& which);

protected:
    // In the garage the rider stands by, in the "Idle_NoBike" pose.
    void Awake() override;
};
