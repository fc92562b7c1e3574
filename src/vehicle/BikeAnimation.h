// The rider on the player's bike: feeds the animator from the bike (speed, lean, grounded, wheelie),
// pins hands and feet to the handlebar and pegs with IK, decides when a contact or an attitude is a
// crash, throws the rider off as a ragdoll with the camera on the falling body, and after the rest
// time puts rider and bike back upright.
#pragma once

#include "platform/anim/AnimatorIKReceiver.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {
class Animator;
class AudioSource;
class Rigidbody;
}  // namespace engine

class BikeControl;

class BikeAnimation : public engine::Component, public engine::AnimatorIKReceiver {
public:
    // Where hands and feet hold on, on the bike.
    struct IKPointsClass {
        engine::Handle<engine::Transform> RightHand, LeftHand, RightFoot, LeftFoot;
    };

    // ---- wired at assembly
    bool IKActive = true;
    float RestTime = 5;  // seconds on the ground before the respawn; assembly sets the bike's value
    IKPointsClass IKPoints;
    engine::Handle<engine::Transform> SelfBike;  // the bike
    engine::Handle<engine::Transform> Player;    // the rider
    engine::Handle<engine::Transform> EventPoint;
    engine::Handle<engine::Transform> Pelvis;
    engine::Handle<engine::AudioSource> CrashSound;

    // ---- found at creation
    engine::Handle<engine::Animator> SelfAnimator;
    engine::Handle<BikeControl> BikeScript;
    engine::Handle<engine::Rigidbody> BikeRigidbody;
    engine::Vector3 SelfPosition;  // the rider's local pose on the bike
    engine::Quaternion SelfRotation;

    // ---- state
    float Timer = 0;  // seconds until the respawn
    float Steer = 0;
    float Speed = 0;  // signed: negative when reversing
    float GroundedTime = 0;
    bool Grounded = false;
    float CrashSpeed = 0;
    int FramesSinceCrash = 0;
    bool IsEvaluatingCrash = false;

    // A world contact of the bike's crash trigger; sand never starts the speed-change test.
    void OnBikeCrash(bool TerrainCollision);
    void DoCrash();
    void Respawn();
    // True: the ragdoll takes over (bodies simulated, colliders on). False: bodies kinematic, colliders off.
    void DisableRagdoll(bool Active);

    void OnAnimatorIK(int layerIndex) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    static bool UpsideDown(const engine::Transform& bike);
    void EvaluateCrash();
    void FeedAnimator(float dt);
    float SignedBikeSpeed() const;

    engine::Handle<engine::Transform> RiderParent;  // the bike's rider spawn point
    engine::Vector3 lastBikeVelocity_;              // thrown into the ragdoll at the crash
};
