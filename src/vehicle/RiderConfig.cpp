/*
 * Switches a rider in the garage to the standing state.
 */
#include "vehicle/RiderConfig.h"

#include "core/GameManager.h"
#include "platform/anim/Animator.h"
#include "vehicle/RiderAnimatorController.h"

void RiderConfig::Awake() {
    if (!GameManager::Instance || GameManager::Instance->ActiveMapID != GameManager::GarageMapId) return;
    // The rig and its animator must exist before this runs; elsewhere the controller's default
    // state stays.
    engine::Transform* rig = riderTransform.get();
    if (auto* animator = rig ? rig->gameObject().GetComponent<engine::Animator>() : nullptr)
        animator->Play(RiderAnimatorController::IdleNoBikeState);
}
