/*
 * Takes the rider through riding, being thrown and remounting, paced by LateUpdate. While riding,
 * the bike's state is copied to the animator and the IK callback pins the limbs. A contact enters
 * through OnBikeCrash and either crashes at once or opens a short speed test that LateUpdate
 * finishes. DoCrash swaps the animator for the ragdoll and starts Timer; Respawn reverses that
 * when Timer runs out. The bike's Crashed flag is shared with BikeControl, which ignores the
 * inputs while it is set.
 */
#include "vehicle/BikeAnimation.h"

#include <vector>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Format.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "services/FirebaseAnalyticsManager.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"

using Goal = engine::Animator::AvatarIKGoal;

// The fields wired at assembly must be filled before this runs, and the rider must already sit in
// place: the parent and local pose stored here are what Respawn restores.
void BikeAnimation::Awake() {
    engine::Transform* rider = Player ? Player.get() : &transform();
    SelfAnimator = rider->gameObject().GetComponent<engine::Animator>();
    if (SelfAnimator) SelfAnimator->SetIKReceiver(this);
    if (SelfBike && !BikeScript) BikeScript = SelfBike->gameObject().GetComponentInParent<BikeControl>();
    SelfPosition = transform().localPosition();
    SelfRotation = transform().localRotation();
    RiderParent = transform().parent();
    // The rider starts on the bike, animated: the ragdoll waits, kinematic, for a crash.
    DisableRagdoll(false);
    if (BikeScript) BikeRigidbody = BikeScript->GetComponent<engine::Rigidbody>();
}

void BikeAnimation::DisableRagdoll(bool Active) {
    std::vector<engine::Rigidbody*> bodies;
    gameObject().GetComponentsInChildren(bodies, true);
    for (engine::Rigidbody* body : bodies) {
        body->SetMaxDepenetrationVelocity(1);
        body->SetIsKinematic(!Active);
    }
    std::vector<engine::Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (engine::Collider* collider : colliders) collider->SetEnabled(Active);
    // Comes after the bodies are made non-kinematic, since only a simulated body flies on with a
    // velocity it is given.
    if (Active) {
        for (engine::Rigidbody* body : bodies) {
            body->SetVelocity(lastBikeVelocity_);
            body->SetAngularVelocity(engine::Vector3::zero);
        }
    }
}

// Angles are compared as 0 to 360, so a lean of -88 degrees reads 272 and counts as over, while
// one of +88 does not.
bool BikeAnimation::UpsideDown(const engine::Transform& bike) {
    const engine::Vector3 euler = bike.localEulerAngles();
    return (euler.x >= 80 && euler.x <= 90) || (euler.z >= 90 && euler.z <= 275);
}

// An overturned bike crashes on any contact, sand included. Otherwise the rider's last Speed
// becomes the reference for EvaluateCrash; another contact during the test restarts it with a new
// reference.
void BikeAnimation::OnBikeCrash(bool TerrainCollision) {
    engine::Transform* bike = BikeScript ? &BikeScript->transform() : SelfBike.get();
    if (bike && UpsideDown(*bike)) {
        DoCrash();
        return;
    }
    if (TerrainCollision) return;
    FramesSinceCrash = 0;
    IsEvaluatingCrash = true;
    CrashSpeed = Speed;
}

void BikeAnimation::DoCrash() {
    GameManager* game = GameManager::Instance;
    const float sinceEnter = game ? game->TimeSinceLevelEnter : engine::Time::timeSinceLevelLoad();
    BikeControl* bike = BikeScript.get();
    // Contacts in the first three seconds of a level do nothing, and the Crashed test makes the
    // many contacts of one accident count and log once.
    if (sinceEnter < 3 || (bike && bike->Crashed)) return;
    if (game) game->isCrashed = true;
    if (transform().parent()) {
        if (engine::AudioSource* sound = CrashSound.get()) sound->Play();
        transform().SetParent(nullptr, true);
    }
    DisableRagdoll(true);
    if (SelfAnimator) SelfAnimator->SetEnabled(false);
    if (bike) bike->Crashed = true;
    // LateUpdate counts down only from a Timer above zero, so RestTime has to be positive for the
    // respawn to come.
    Timer = RestTime;
    IsEvaluatingCrash = false;
    if (CameraManager::Instance && Pelvis) CameraManager::Instance->SetFollowTarget(Pelvis.get());
    const int mapId = game ? game->ActiveMapID : 0;
    FirebaseAnalyticsManager::LogEvent("Crash Event", "Map ID: " + std::to_string(mapId),
                                       "Map enter time: " + engine::Format::General(sinceEnter));
}

void BikeAnimation::Respawn() {
    engine::Animator* animator = SelfAnimator.get();
    if (!animator) return;
    animator->SetEnabled(true);
    // The bodies go kinematic before the rider is put back, so that physics no longer moves them
    // when the stored local pose is applied.
    DisableRagdoll(false);
    transform().SetParent(RiderParent.get(), false);
    transform().SetLocalPosition(SelfPosition);
    transform().SetLocalRotation(SelfRotation);
    if (GameManager::Instance) GameManager::Instance->isCrashed = false;
    BikeControl* bike = BikeScript.get();
    if (!bike || !bike->Crashed) return;
    if (engine::Rigidbody* body = BikeRigidbody.get()) {
        // Upright, facing the way the rider's body lay.
        const float yaw = transform().eulerAngles().y;
        body->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    }
    bike->Crashed = false;
    VehicleManager* vehicles = VehicleManager::Instance;
    const VehicleData* active = vehicles ? vehicles->GetActiveVehicle() : nullptr;
    if (CameraManager::Instance && active)
        CameraManager::Instance->SetFollowTarget(active->Camera3rdPersonTransform.get());
}

void BikeAnimation::LateUpdate() {
    BikeControl* bike = BikeScript.get();
    // A thrown rider has no parent and would outlive its bike, so it removes itself.
    if (!bike || !SelfBike) {
        engine::Destroy(&gameObject());
        return;
    }
    const float dt = engine::Time::deltaTime();
    EvaluateCrash();
    if (Timer > 0) {
        Timer -= dt;
        if (Timer <= 0) {
            Timer = 0;
            Respawn();
        }
    }
    if (SelfAnimator && SelfAnimator->enabled()) FeedAnimator(dt);
    // Sampled last, and not while crashed: when EvaluateCrash above calls DoCrash, the ragdoll
    // still gets the velocity of the frame before.
    if (BikeRigidbody && !bike->Crashed) lastBikeVelocity_ = BikeRigidbody->velocity();
}

// The bike's Speed is a magnitude; the sign has to come from the gear and the Backwards flag.
float BikeAnimation::SignedBikeSpeed() const {
    const BikeControl& bike = *BikeScript;
    return bike.CurrentGear <= 0 && bike.Backwards ? -bike.Speed : bike.Speed;
}

// A sudden change of speed within three frames of a contact is a crash. The speed compared is the
// bike's own, as fresh as the physics has it: the rider's copy lags a frame, and with physics steps
// slower than frames that lag would let a head-on impact slip out of the window.
void BikeAnimation::EvaluateCrash() {
    if (!IsEvaluatingCrash) return;
    const VehicleManager* vehicles = VehicleManager::Instance;
    const float speed = SignedBikeSpeed();
    // Counts 0, 1 and 2 are tested, then the test lapses. With a reference of 60 the speed must
    // change by 15; with 20 the floor of 10 applies instead of 5.
    if (FramesSinceCrash > 2 || (vehicles && vehicles->isJumpValidationActive)) {
        IsEvaluatingCrash = false;
    } else if (engine::Mathf::Abs(CrashSpeed - speed) >= engine::Mathf::Max(10.0f, CrashSpeed / 4)) {
        IsEvaluatingCrash = false;
        DoCrash();
    }
    ++FramesSinceCrash;
}

void BikeAnimation::FeedAnimator(float dt) {
    BikeControl& bike = *BikeScript;
    if (bike.Speed > 50 && Grounded) {
        Steer = bike.Steer;
    } else {
        Steer = engine::Mathf::MoveTowards(Steer, 0, 10 * dt);
    }
    if (bike.Grounded) {
        Grounded = true;
        GroundedTime = 2;
    } else {
        // Falling from 2 at 10 per second, this keeps Grounded for 0.2 s after contact is lost, so
        // a short hop does not switch the animation.
        GroundedTime = engine::Mathf::MoveTowards(GroundedTime, 0, 10 * dt);
        if (GroundedTime == 0) Grounded = false;
    }
    Speed = SignedBikeSpeed();
    engine::Animator& animator = *SelfAnimator;
    animator.SetFloat("speed", Speed);
    animator.SetFloat("right", Steer);
    animator.SetBool("grounded", Grounded);
    animator.SetFloat("wheelie", InputManager::Instance ? InputManager::Instance->GetWheelie() : 0.0f);
}

void BikeAnimation::OnAnimatorIK(int) {
    engine::Animator* animator = SelfAnimator.get();
    if (!animator || !animator->enabled()) return;
    if (!IKActive) {
        animator->SetIKPositionWeight(Goal::RightHand, 0);
        animator->SetIKRotationWeight(Goal::RightHand, 0);
        return;
    }
    for (Goal goal : {Goal::LeftHand, Goal::RightHand, Goal::LeftFoot, Goal::RightFoot}) {
        animator->SetIKPositionWeight(goal, 1);
        animator->SetIKRotationWeight(goal, 1);
    }
    auto pin = [&](Goal goal, const engine::Handle<engine::Transform>& point) {
        if (!point) return;
        animator->SetIKPosition(goal, point->position());
        animator->SetIKRotation(goal, point->rotation());
    };
    pin(Goal::LeftHand, IKPoints.LeftHand);
    // When reversing at 1 or faster, the right hand and both feet are left to the animation.
    if (Speed > -1) {
        pin(Goal::RightHand, IKPoints.RightHand);
        pin(Goal::RightFoot, IKPoints.RightFoot);
        // At low speed the left foot is left to the animation, as if put down.
        if (BikeScript && BikeScript->Speed > 30) pin(Goal::LeftFoot, IKPoints.LeftFoot);
    }
}
