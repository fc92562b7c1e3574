/*
 * Turns a bike model and a rider model into a playable pair in one pass. The container is switched
 * off, given colliders, rigid body, controller and handlers, and filled from this config, the
 * bike's stats and VehicleManager's limits and templates. The rider is built the same way and
 * linked with the controller in both directions. The container is switched on last, because the
 * Awake methods of BikeControl and BikeAnimation read the wired fields. Without a VehicleManager,
 * default limits apply and the shared sounds and brake particles are left out.
 */
#include "vehicle/BikeConfig.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/CombinedMeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/BikeControl.h"
#include "vehicle/BikeSoundsHandler.h"
#include "vehicle/CrashCollisionHandler.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/RiderRig.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehicleNitro.h"
#include "vehicle/WaterCollisionHandler.h"

using engine::Mathf::Clamp01;
using engine::Mathf::Lerp;

namespace {

// Reaches only the children that exist at the time of the call, so whatever needs the layer has to
// be created earlier. A null tag leaves the tags alone.
void SetLayerAndTag(engine::Transform& root, int layer, const std::string* tag) {
    root.gameObject().SetLayer(layer);
    if (tag) root.gameObject().tag = *tag;
    for (engine::Transform* child : root.children()) SetLayerAndTag(*child, layer, tag);
}

// The bike's body shape and its crash trigger, when the model brings none: a box from the axles up
// over both wheels, and a slightly larger trigger around it (clear of the road while riding).
void EnsureBodyColliders(engine::GameObject& container, const BikeConfig& config) {
    std::vector<engine::Collider*> colliders;
    container.GetComponentsInChildren(colliders, true);
    bool hasSolid = false, hasTrigger = false;
    // One collider of a kind anywhere under the container is enough to count as that kind; only a
    // missing kind gets a box below.
    for (const engine::Collider* collider : colliders) (collider->isTrigger() ? hasTrigger : hasSolid) = true;
    if (hasSolid && hasTrigger) return;

    engine::Transform& root = container.transform();
    // The axles are taken into the container's own space, where the boxes are placed. Missing
    // spawn points stand in as wheels 1.4 apart.
    const engine::Vector3 front =
        config.frontWheelSpawnTransform
            ? root.InverseTransformPoint(config.frontWheelSpawnTransform->position())
            : engine::Vector3{0, 0, 0.7f};
    const engine::Vector3 rear = config.rearWheelSpawnTransform
                                     ? root.InverseTransformPoint(config.rearWheelSpawnTransform->position())
                                     : engine::Vector3{0, 0, -0.7f};
    // Spans from the outer edge of one wheel to that of the other: axles 1.4 apart with a radius
    // of 0.3 give 2.0.
    const float length = engine::Mathf::Abs(front.z - rear.z) + config.wheelRadius * 2;
    const float height = 0.8f;
    // With both axles at height 0 the centre lies at 0.4, so the solid box covers 0 to 0.8. The
    // trigger is 0.1 taller around the same centre and covers -0.05 to 0.85.
    const engine::Vector3 centre{0, (front.y + rear.y) * 0.5f + height * 0.5f, (front.z + rear.z) * 0.5f};
    auto addBox = [&](const char* name, engine::Vector3 size, bool trigger) {
        auto* object = engine::GameObject::Create(name, &root);
        object->transform().SetLocalPosition(centre);
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
    };
    if (!hasSolid) addBox("BodyCollider", {0.45f, height, length}, false);
    if (!hasTrigger) addBox("CrashTrigger", {0.6f, height + 0.1f, length + 0.3f}, true);
}

}  // namespace

BikeControl* BikeConfig::GenerateIngameVehicleComponents(RiderConfig& riderConfig) {
    engine::GameObject* container = bikeContainer.get();
    if (!container) return nullptr;
    const VehicleManager* vehicles = VehicleManager::Instance;
    const VehicleManager::MinMaxBikeSettings limits =
        vehicles ? vehicles->bikeSettingLimits : VehicleManager::MinMaxBikeSettings{};
    static const std::string playerTag = "Player";
    // The layer names read crosswise: the bike goes on "Player" and the rider on "Bike".
    // BikeControl::OnCollisionEnter skips the "Player" layer by name, so a change here has to be
    // made there too.
    const int bikeLayer = engine::Layers::NameToLayer("Player");
    const int riderLayer = engine::Layers::NameToLayer("Bike");

    // 1. The rigid body, on the deactivated container.
    container->SetActive(false);
    EnsureBodyColliders(*container, *this);
    auto* body = container->AddComponent<engine::Rigidbody>();
    body->SetMass(mass);
    body->SetDrag(0);
    body->SetAngularDrag(0);
    body->SetInterpolation(engine::Rigidbody::Interpolation::Interpolate);
    body->SetCollisionDetectionMode(engine::Rigidbody::CollisionDetection::Continuous);
    // Roll is kept from the physics because BikeControl leans and rights the bike itself; it
    // releases this constraint only in its handling of a crash.
    body->SetConstraints(engine::Rigidbody::FreezeRotationZ);

    // 2. The controller and its wheels.
    auto* bike = container->AddComponent<BikeControl>();
    bike->BikeWheels.Wheels = {frontWheelSpawnTransform, rearWheelSpawnTransform, wheelAxleFront,
                               wheelAxleBack};
    bike->BikeWheels.Setting = {wheelRadius, wheelMass, wheelDistance};

    // 3. The shared sounds, on the main body.
    engine::Handle<engine::AudioSource> crashSound;
    if (vehicles && vehicles->vehicleSoundsTemplate && mainBodyTransform) {
        engine::GameObject* sounds =
            engine::Instantiate(*vehicles->vehicleSoundsTemplate, mainBodyTransform.get());
        sounds->transform().SetLocalPosition(engine::Vector3::zero);
        sounds->transform().SetLocalRotation(engine::Quaternion::identity);
        if (auto* handler = sounds->GetComponent<BikeSoundsHandler>()) {
            // Filled by position, so the order must match the fields of BikeSounds. When this
            // block is skipped the sources stay unset, and BikeControl tests each one before use.
            bike->BikeSounds = {handler->idle,     handler->low,   handler->high,
                                handler->lowCrash, handler->nitro, handler->switchGear};
            crashSound = handler->crash;
        }
    }

    // 4. Wheel particles and the nitro exhausts.
    bike->BikeParticles = {vehicles ? vehicles->brakeParticleTemplate : nullptr, nitroParticleL,
                           nitroParticleR};
    // The flames grow from nothing when the boost runs.
    for (engine::ParticleSystem* exhaust : {nitroParticleL.get(), nitroParticleR.get()})
        if (exhaust) exhaust->emission.rateOverTime = 0;

    // 5. The tuning of every in-game bike, from the bike's stats.
    BikeControl::BikeSetting& setting = bike->BikeSettings;
    setting.ShowNormalGizmos = false;
    if (vehicles) setting.HitGroundData = vehicles->hitGroundData;
    setting.MainBody = mainBodyTransform;
    setting.BikeSteer = steerTransform;
    setting.MaxWheelie = 40;
    setting.SpeedWheelie = 30;
    setting.SlipBrake = 3;
    setting.Springs = 35000;
    setting.Dampers = 4500;
    // Stats count from 0 to 1 and are clamped: 0.5 between limits of 100 and 200 gives 150. Speed
    // sets engine power and both speed limits, acceleration sets boost power and tyre grip,
    // handling sets brakes and lean.
    setting.BikePower = Lerp(limits.minBikePower, limits.maxBikePower, Clamp01(bikeSpeed));
    setting.ShiftPower = Lerp(limits.minShiftPower, limits.maxShiftPower, Clamp01(bikeAcceleration));
    setting.BrakePower = Lerp(limits.minBrakePower, limits.maxBrakePower, Clamp01(bikeHandling));
    setting.ShiftCenter = engine::Vector3::zero;
    setting.MaxSteerAngle = maxSteerAngle;
    setting.MaxTurn = Lerp(limits.minTurn, limits.maxTurn, Clamp01(bikeHandling));
    setting.ShiftDownRPM = 2000;
    // Has to differ from IdleRPM, since the engine pitch divides by the gap between them, here
    // 3300.
    setting.ShiftUpRPM = 4000;
    setting.IdleRPM = 700;
    setting.Stiffness = Lerp(limits.minStiffness, limits.maxStiffness, Clamp01(bikeAcceleration));
    setting.AutomaticGear = true;
    // Index 0 is reverse, whose negative ratio turns the torque round; 1 to 4 are the forward
    // gears. BikeControl::Reverse also takes its speed bound from the first entry: -10 * -5 = 50.
    setting.Gears = {-5, 9, 4, 3, 2};
    setting.LimitBackwardSpeed = Lerp(limits.minBackwardSpeed, limits.maxBackwardSpeed, Clamp01(bikeSpeed));
    setting.LimitForwardSpeed = Lerp(limits.minForwardSpeed, limits.maxForwardSpeed, Clamp01(bikeSpeed));

    // 6. The vehicle record.
    VehicleData& data = bike->bikeData;
    data.Container = container;
    data.BikeControl = bike;
    data.SelfRigidbody = body;
    data.Camera3rdPersonTransform = camera3rdPersonTransform;
    data.Camera1stPersonTransform = camera1stPersonTransform;
    data.Strength = bikeStrength;

    // 7. Crash trigger and water; this build has a keyboard, so the boost key too.
    container->AddComponent<CrashCollisionHandler>()->SelfBikeControl = bike;
    container->AddComponent<WaterCollisionHandler>();
    container->AddComponent<VehicleNitro>();
    // Follows the boxes and sounds so that they are marked too, and precedes activation because
    // BikeControl::Awake copies this layer and tag to its wheel colliders. A rider seated under
    // the container is also covered, so its own layer has to be set afterwards.
    SetLayerAndTag(container->transform(), bikeLayer, &playerTag);

    // 8. The rider, on the rider layer.
    engine::GameObject* rider = riderConfig.riderObj.get();
    if (rider) {
        rider->SetActive(false);
        engine::Transform& riderTransform =
            riderConfig.riderTransform ? *riderConfig.riderTransform : rider->transform();
        SetLayerAndTag(rider->transform(), riderLayer, nullptr);
        engine::Animator& animator = RiderRig::AnimatorOf(riderConfig);
        animator.Play(RiderAnimatorController::RidingState);  // a rider made in the garage stood idle
        // The ragdoll has to exist before the rider component wakes: its Awake puts to rest only
        // the bodies and colliders it finds then.
        RiderRig::BuildRagdoll(animator, riderLayer);
        auto* animation = rider->AddComponent<BikeAnimation>();
        animation->IKActive = bikeAnimationSettings.IKActive;
        animation->RestTime = bikeAnimationSettings.restTime;
        animation->IKPoints = bikeAnimationSettings.IKPoints;
        animation->SelfBike = &container->transform();
        animation->BikeScript = bike;
        animation->Player = &riderTransform;
        animation->EventPoint = bikeAnimationSettings.eventPoint;
        animation->Pelvis = riderConfig.riderPelvisTransform;
        animation->CrashSound = crashSound;
        bike->bikeAnimation = animation;
        // The rider's pieces move bone by bone: drawn as one model, a draw per material.
        rider->AddComponent<engine::CombinedMeshRenderer>();
        rider->SetActive(true);
    }
    container->AddComponent<engine::CombinedMeshRenderer>();  // the bike's moving parts, likewise
    container->SetActive(true);
    return bike;
}
