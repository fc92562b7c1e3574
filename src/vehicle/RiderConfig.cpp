#include "vehicle/RiderConfig.h"

#include "core/GameManager.h"
#include "platform/anim/Animator.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderPoser.h"
#include "vehicle/RiderRig.h"

namespace {

constexpr std::string_view BoneNames[RiderConfig::BoneCount] = {
    "Pelvis",   "Spine",         "Chest",        "Head",      "LeftUpperArm", "LeftForearm",
    "LeftHand", "RightUpperArm", "RightForearm", "RightHand", "LeftThigh",    "LeftShin",
    "LeftFoot", "RightThigh",    "RightShin",    "RightFoot"};

}  // namespace

std::string_view RiderConfig::BoneName(Bone which) {
    return BoneNames[static_cast<size_t>(which)];
}

bool RiderConfig::FindBone(std::string_view name, Bone& which) {
    for (size_t i = 0; i < BoneCount; ++i) {
        if (BoneNames[i] == name) {
            which = static_cast<Bone>(i);
            return true;
        }
    }
    return false;
}

void RiderConfig::Awake() {
    if (!GameManager::Instance || GameManager::Instance->ActiveMapID != GameManager::GarageMapId) return;
    RiderPoser::StandIdle(*this);
    // The animator moves it from there: standing by the bike, breathing.
    RiderRig::AnimatorOf(*this).Play(RiderAnimatorController::IdleNoBikeState);
}
