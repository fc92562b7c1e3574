/*
 * Finds or creates the animator on the rider's root, and builds a ragdoll from an animator so
 * prepared.
 */
#include "vehicle/RiderRig.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderConfig.h"

engine::Animator& RiderRig::AnimatorOf(RiderConfig& rider) {
    engine::Transform& root = rider.riderTransform ? *rider.riderTransform : rider.transform();
    auto* animator = root.gameObject().GetComponent<engine::Animator>();
    if (!animator) {
        animator = root.gameObject().AddComponent<engine::Animator>();
        animator->BindBones(root);
    }
    // A controller already on the animator is kept; the shared one only fills a gap, also on an
    // animator made elsewhere.
    if (!animator->controller()) animator->SetController(RiderAnimatorController::Shared());
    return *animator;
}

void RiderRig::BuildRagdoll(engine::Animator& animator, int layer) {
    engine::Ragdoll::Build(engine::Ragdoll::Humanoid(animator, DefaultRiderMass), layer);
}
