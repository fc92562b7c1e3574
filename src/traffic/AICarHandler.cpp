/*
 * Runs one traffic car through its life: following a lane on rails, being knocked off into
 * physics, fleeing along generated waypoints, burning, exploding, being towed and being repaired.
 * Setup must run first, and the traffic manager instance must exist before that. In the per-frame
 * update the inputs are worked out from the path and the whisker casts, then turned into drive and
 * brake values; the physics-step update copies those values to the wheel colliders. The shared
 * Inputs and PathData carry the state between these stages. Hits, weapons and burning all lower
 * VehicleHealth, and the status update turns that number into effects and, at the end,
 * destruction.
 */
#include "traffic/AICarHandler.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "traffic/VehicleTrafficData.h"
#include "vehicle/SirenHandler.h"
#include "vehicle/VehicleManager.h"

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp01;

namespace {

// Turns body velocities into the unit that the speed limits here compare against: 10 m/s becomes
// about 22.4 mph.
constexpr float MetresPerSecondToMph = 2.23694f;
// Seconds after an accepted contact during which further contacts are dropped, so one crash that
// reports several collisions costs health and plays a sound once.
constexpr float ImpactWindow = 0.1f;

// Dereferences the instance without a check, so the manager must be alive whenever a method of
// this class that reads its settings runs.
TrafficLaneManagerRuntime& Runtime() {
    return *TrafficLaneManagerRuntime::Instance;
}

// Rotates about the world's up axis. The road search passes +90 for the right-hand side and -90
// for the left.
Vector3 Turned(Vector3 direction, float degrees) {
    return Quaternion::AngleAxis(degrees, Vector3::up) * direction;
}

// Drops the height and normalizes. Vectors that are almost vertical or zero give zero instead of a
// division by a tiny length.
Vector3 PlanarUnit(Vector3 v) {
    const Vector3 flat{v.x, 0, v.z};
    return flat.magnitude() < 1e-5f ? Vector3::zero : flat.normalized();
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------

void AICarHandler::Setup(engine::Rigidbody* NewRigidbody, VehicleTrafficData* NewVehicleData,
                         bool isPoliceVehicle) {
    selfTransform = &transform();
    SelfRigidbody = NewRigidbody;
    SelfVehicleData = NewVehicleData;
    // Goes through the cached state, so nothing is touched if the colliders are already recorded
    // as off.
    SetWheelCollidersActive(false);
    TimeSinceLastImpact = 0;
    // Emptied first so that a second Setup does not append to the rotations of the first.
    Config.FrontWheelsInitalRotations.clear();
    Config.RearWheelsInitialRotations.clear();
    // An empty wheel slot still gets a zero entry, which keeps each index in step with its wheel.
    for (const auto& wheel : Config.FrontWheels)
        Config.FrontWheelsInitalRotations.push_back(wheel ? wheel->transform().localEulerAngles()
                                                          : Vector3::zero);
    for (const auto& wheel : Config.RearWheels)
        Config.RearWheelsInitialRotations.push_back(wheel ? wheel->transform().localEulerAngles()
                                                          : Vector3::zero);
    if (NewRigidbody) {
        NewRigidbody->SetCenterOfMass(NewRigidbody->centerOfMass() + Config.CenterOfMass);
        // The tow truck code scales from this stored mass and later restores it, so it has to be
        // taken before any towing.
        massBeforeTow = NewRigidbody->mass();
    }
    // Kept for ResetVehicle to put back; the number of materials also sizes the burnt set.
    if (engine::Renderer* body = VehicleBodyRenderer.get()) VehicleBodyMaterials = body->sharedMaterials();
    // One slot per whisker, with -1 meaning nothing was hit. The list is sized once, so
    // totalRaycasts must not grow afterwards: UpdateRaycasts indexes it without a size check.
    if (raycastHitDistance.empty()) raycastHitDistance.assign(static_cast<size_t>(totalRaycasts), -1.0f);
    EngineAudioSet = static_cast<bool>(EngineAudioSource);
    EngineTransmissionSet = static_cast<bool>(EngineTransmission);
    // Must match the number of wheel transforms, because AnimateWheels does nothing when the sizes
    // differ.
    wheelSpin_.assign(Config.WheelTransforms.size(), 0.0f);
    wheelYaw_.clear();
    for (const auto& wheel : Config.WheelTransforms)
        wheelYaw_.push_back(wheel ? wheel->localEulerAngles().y : 0);
    // Gives a car on rails a speed before any physics runs: a fraction of 0.5 of the maximum gives
    // 15.
    Inputs.Speed = NewVehicleData ? Runtime().FractionOfMaxSpeed(NewVehicleData->speedPercent) * 30 : 0;
    this->isPoliceVehicle = isPoliceVehicle;
    driverName = Runtime().GetRandomDriverName(isMaleDriver);
    // Lets a car that starts with low health show its smoke or fire at once.
    UpdateVehicleStatus();
}

// The cached flag spares the colliders repeated writes on every call. It stays true to them only
// while all switching goes through here.
void AICarHandler::SetWheelCollidersActive(bool WantActive) {
    if (WantActive == CacheIsWheelColliderActive) return;
    for (const auto& wheel : Config.FrontWheels)
        if (wheel) wheel->SetEnabled(WantActive);
    for (const auto& wheel : Config.RearWheels)
        if (wheel) wheel->SetEnabled(WantActive);
    CacheIsWheelColliderActive = WantActive;
}

// ---- engine sound ------------------------------------------------------------------------------

void AICarHandler::UpdateEngineAudio(float SpeedPercent) {
    // Callers may pass values outside 0..1. UpdateVehicle passes speed / 50, so 25 mph lands
    // halfway between the minimum and maximum, and reversing clamps to the minimum.
    const float p = Clamp01(SpeedPercent);
    if (EngineAudioSet && EngineAudioSource) {
        EngineAudioSource->pitch = engine::Mathf::Lerp(MinEnginePitch, MaxEnginePitch, p);
        EngineAudioSource->volume = engine::Mathf::Lerp(MinEngineVolume, MaxEngineVolume, p);
    }
    if (EngineTransmissionSet && EngineTransmission) {
        EngineTransmission->pitch = engine::Mathf::Lerp(MinTransmissionPitch, MaxTransmissionPitch, p);
        EngineTransmission->volume = engine::Mathf::Lerp(MinTransmissionVolume, MaxTransmissionVolume, p);
    }
}

// Starts or stops the engine source itself, unlike SetEngineAudio, which only flips the enabled
// flags. The source is enabled before Play, and one that is already playing is not restarted.
void AICarHandler::SetEngineAudioState(bool WantActive) {
    engine::AudioSource* source = EngineAudioSource.get();
    if (!source) return;
    if (WantActive) {
        source->SetEnabled(true);
        if (!source->isPlaying()) source->Play();
    } else {
        source->Stop();
        source->SetEnabled(false);
    }
}

void AICarHandler::SetEngineAudio(bool WantActive) {
    if (EngineAudioSource) EngineAudioSource->SetEnabled(WantActive);
    if (EngineTransmission) EngineTransmission->SetEnabled(WantActive);
}

// A wreck stays silent even when the player comes near, because IsDestroyed overrides the request.
void AICarHandler::SetSirenNear(bool near) {
    if (SirenHandler* siren = Siren.get()) siren->SetSirenState(near && SirenRunsWhenNear && !IsDestroyed);
}

// ---- each frame --------------------------------------------------------------------------------

void AICarHandler::TrafficAIUpdate() {
    // A wreck is put back to rest every frame, so inputs left over from the last drive cannot move
    // it.
    if (IsDestroyed) {
        SetInputsToRest();
        SetEngineAudio(false);
        return;
    }
    const float deltaTime = engine::Time::deltaTime();
    // Advances the clock that HandleContact compares with ImpactWindow.
    TimeSinceLastImpact += deltaTime;
    ApplySpeedCheck();
    // Cars still on their lane end here; everything below is for cars that have left the rails or
    // are fleeing.
    if (!SelfVehicleData || (SelfVehicleData->isOnRoad && !SelfVehicleData->isFleeingFromPlayer)) return;
    // A burning car loses 1/20 of its health per second. From 0 it takes 10 seconds to reach -0.5,
    // where UpdateVehicleStatus sets off the explosion.
    if (VehicleHealth <= 0) {
        VehicleHealth -= deltaTime / 20;
        UpdateVehicleStatus();
    }
    // The casts run last, so the steering of this frame uses whisker distances gathered in earlier
    // frames.
    if (SelfVehicleData->isFleeingFromPlayer ||
        Runtime().trafficActionWhenHit == TrafficLaneManagerRuntime::ActionWhenHit::FleeFromPlayer) {
        UpdateAIInputs();
        UpdateVehicle();
        UpdateRaycasts();
    }
}

// Works only for cars on rails with an active plate. The first frame at 35 or more only sets the
// flag; from the next frame on the highest rounded speed is kept. A fraction of 1.2 gives 36:
// flagged now, recorded as 36 one frame later. Police cars are not flagged here.
void AICarHandler::ApplySpeedCheck() {
    if (!SelfVehicleData || !SelfVehicleData->isOnRoad || SelfVehicleData->isFleeingFromPlayer) return;
    if (!isANPRGenerated || !isANPRActive) return;
    Inputs.Speed = Runtime().FractionOfMaxSpeed(SelfVehicleData->speedPercent) * 30;
    if (!hasBeenSeenSpeeding) {
        speedingSpeed = 0;
        if (!isPoliceVehicle && Inputs.Speed >= 35) hasBeenSeenSpeeding = true;
    } else {
        speedingSpeed = engine::Mathf::Max(speedingSpeed, engine::Mathf::RoundToInt(Inputs.Speed));
    }
}

// With both handbrake and brake set, UpdateRearWheels applies the full brake torque while
// UpdateFrontWheels applies none.
void AICarHandler::SetInputsToRest() {
    Inputs.InputAcceleration = 0;
    Inputs.IsHandbrakeActive = true;
    Inputs.InputBrake = 1;
    Inputs.InputHorizontal = 0;
    Inputs.Speed = 0;
    Inputs.WantedRPM = 0;
}

void AICarHandler::UpdateAIInputs() {
    if (!PathData.hasPathGenerated || !SelfRigidbody || IsDestroyed) return;
    // A finished path asks for a new one and leaves the inputs as they were, so the car holds its
    // last steering and throttle until points arrive.
    if (PathData.hasReachedDestination) {
        GenerateFleePath();
        return;
    }
    // Only the first cachedPathLength points are published; the list may already hold more while
    // the generating sequence is between frames.
    if (PathData.curPointId >= 0 && PathData.curPointId < PathData.cachedPathLength) {
        float distance = 0;
        AIInputCalculation(PathData.generatedPath[static_cast<size_t>(PathData.curPointId)], distance);
        if (distance <= DistanceToReachWaypoint) ++PathData.curPointId;
    }
    // Also becomes true when the car catches up with a path still being generated.
    // DoGenerateFleePath clears it again once it publishes points beyond curPointId.
    if (PathData.curPointId >= PathData.cachedPathLength) PathData.hasReachedDestination = true;
}

void AICarHandler::AIInputCalculation(Vector3 targetPos, float& distance) {
    const float deltaTime = engine::Time::deltaTime();
    // Points from the target back to the car, and so does the unit vector derived from it. The
    // steering further down negates the cross product to make up for that.
    const Vector3 away = transform().position() - targetPos;
    distance = away.magnitude();
    Vector3 toward = distance <= 1e-5f ? Vector3::zero : away / distance;
    toward.y = 0;

    // Whiskers: how close the nearest obstacle is, and which way to steer round it.
    float closest = 0, avoidance = 0;
    bool wayAheadBlocked = false;
    // With 5 whiskers this is index 2, the one straight ahead. With a single whisker it is index
    // 0, so the division by totalRaycasts - 1 in the other branch is never reached.
    const int middle = static_cast<int>(std::floor(totalRaycasts * 0.5f));
    for (int k = 0; k < totalRaycasts && k < static_cast<int>(raycastHitDistance.size()); ++k) {
        const float hit = raycastHitDistance[static_cast<size_t>(k)];
        // Maps distance to urgency: 0 at the full cast length, 1 at 5 units or nearer. With a
        // maximum of 20, a hit at 12.5 gives 0.5. A maximum of exactly 5 would divide by zero, so
        // it counts as no obstacle.
        const float f = (hit < 0 || raycastMaxDistance == 5)
                            ? 0
                            : Clamp01((hit - raycastMaxDistance) / (5 - raycastMaxDistance));
        closest = engine::Mathf::Max(closest, f);
        // With an odd count the middle whisker would get weight zero from the formula below, so it
        // pushes towards the side already being steered to instead, swapped while reversing. The
        // others push away from their own side: whisker 0 on the far left weighs +1, to the right,
        // and the last weighs -1.
        if (k == middle) {
            if (f >= 1) wayAheadBlocked = true;
            float side = Inputs.InputHorizontal > 0 ? 1.0f : -1.0f;
            if (Inputs.WantToReverse) side = -side;
            avoidance += f * side;
        } else {
            const float e = static_cast<float>(k) / static_cast<float>(totalRaycasts - 1);
            avoidance += f * (1 - 2 * e);
        }
    }

    const float absSpeed = engine::Mathf::Abs(Inputs.Speed);
    // One timer does two jobs: it counts up while the car is stuck, then is set to 2 and counts
    // down while the car backs out. An obstacle close ahead triggers reversing after 0.25 s below
    // 5 mph; a car that presses the throttle but hardly moves triggers it after 2 s.
    if (Inputs.WantToReverse) {
        Inputs.WantToReverseTimer -= deltaTime;
        if (Inputs.WantToReverseTimer <= 0) {
            Inputs.WantToReverse = false;
            Inputs.WantToReverseTimer = 0;
        }
    } else if (wayAheadBlocked) {
        if (absSpeed < 5) {
            Inputs.WantToReverseTimer += deltaTime;
            if (Inputs.WantToReverseTimer >= 0.25f) {
                Inputs.WantToReverse = true;
                Inputs.WantToReverseTimer = 2;
            }
        }
    } else if (Inputs.InputAcceleration >= 0.1f && absSpeed < 5) {
        Inputs.WantToReverseTimer += deltaTime;
        if (Inputs.WantToReverseTimer >= 2) {
            Inputs.WantToReverse = true;
            Inputs.WantToReverseTimer = 2;
        }
    }

    // The size is the sine of the angle to the target: 30 degrees off gives 0.5. A target straight
    // behind gives about 0, the same as one straight ahead.
    const float heading = Vector3::Cross(transform().forward(), {toward.x, 0, toward.z}).y;
    // Blends from following the path to dodging as the nearest obstacle gets closer. Path steering
    // of 0.2, avoidance of -1 and a closeness of 0.5 give -0.4.
    Inputs.InputHorizontal =
        engine::Mathf::Lerp(-heading, engine::Mathf::Clamp(avoidance, -1.0f, 1.0f), Clamp01(closest));
    // Steering is mirrored so that the nose still swings the wanted way while the car rolls
    // backwards. The exact -1 matters: UpdateVehicle compares against it to pull the handbrake.
    if (Inputs.WantToReverse) {
        Inputs.InputAcceleration = -1;
        Inputs.InputHorizontal = -Inputs.InputHorizontal;
        return;
    }
    // Eases off in fast bends: steering 0.5 at half of MaxSpeed leaves 1 - 0.5 * 0.5 * 2 = 0.5.
    // MaxSpeed must not be zero.
    float throttle = 1 - engine::Mathf::Abs(Inputs.InputHorizontal * (Inputs.Speed / Config.MaxSpeed) * 2);
    throttle = engine::Mathf::Clamp(throttle, -1.0f, Inputs.Speed > Config.MaxSpeed ? 0.0f : 1.0f);
    Inputs.InputAcceleration = engine::Mathf::Lerp(throttle, 1, Clamp01(closest));
}

// Casts one whisker per call, so a full sweep takes totalRaycasts calls and each distance can be
// that old. With 5 whiskers over 90 degrees the angles are -45, -22.5, 0, 22.5 and 45.
void AICarHandler::UpdateRaycasts() {
    if (IsDestroyed || totalRaycasts <= 0 || raycastHitDistance.empty()) return;
    curRaycastId %= totalRaycasts;
    const float step = totalRaycasts > 1 ? visionAngle / static_cast<float>(totalRaycasts - 1) : 0;
    const float angle = step * static_cast<float>(curRaycastId) - visionAngle / 2;
    engine::RaycastHit hit;
    const bool found =
        engine::Physics::SphereCast(transform().position(), 1, Turned(transform().forward(), angle), hit,
                                    raycastMaxDistance, Runtime().obstacleLayer);
    raycastHitDistance[static_cast<size_t>(curRaycastId)] = found ? hit.distance : -1;
    curRaycastId = (curRaycastId + 1) % totalRaycasts;
}

void AICarHandler::UpdateVehicle() {
    engine::Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    const float deltaTime = engine::Time::deltaTime();
    // Speed along the nose only, so sideways sliding does not count and reversing is negative.
    Inputs.Speed = Vector3::Dot(body->velocity(), transform().forward()) * MetresPerSecondToMph;
    // The health loss earlier in the same update may have just destroyed the car; skipping this
    // keeps a fresh wreck's engine sound as OnVehicleDestroyed left it.
    if (!IsDestroyed) {
        // Compares for equality, so the roll is straightened only when that is the single
        // constraint set on the body.
        if (body->constraints() == engine::Rigidbody::FreezeRotationZ) {
            Vector3 euler = transform().localEulerAngles();
            euler.z = 0;
            transform().SetLocalEulerAngles(euler);
        }
        UpdateEngineAudio(Inputs.Speed / 50);
    }
    AnimateWheels(Inputs.Speed, Inputs.InputHorizontal * Config.MaxSteer, deltaTime);

    // Above 30 mph a full reverse command first brakes with the handbrake; slower than that, the
    // brakes are released here and may be set again below.
    if (Inputs.Speed > 30) {
        Inputs.IsHandbrakeActive = Inputs.InputAcceleration == -1;
        Inputs.InputBrake = Inputs.IsHandbrakeActive ? 1 : 0;
    } else {
        Inputs.IsHandbrakeActive = false;
        Inputs.InputBrake = 0;
    }
    const float throttle = Inputs.InputAcceleration;
    // Moves a tenth of the way to the wanted force on each call: with ForceAmount 1000 and full
    // throttle it goes 100, 190, 271. A change of direction, or no throttle, drops it to 0 so the
    // old drive does not work against the new one.
    if ((throttle > 0 && Inputs.WantedRPM >= 0) || (throttle < 0 && Inputs.WantedRPM <= 0))
        Inputs.WantedRPM = throttle * Config.ForceAmount * 0.1f + Inputs.WantedRPM * 0.9f;
    else
        Inputs.WantedRPM = 0;
    // Throttle against the direction of travel means braking. Slip divides the friction stiffness,
    // so 0.35 makes the tyres grip almost three times as hard as 1.
    if ((Inputs.Speed > 1 && throttle < 0) || (Inputs.Speed < -1 && throttle > 0)) {
        Inputs.InputBrake = 1;
        Config.Slip = 0.35f;
    }
    // Both percentages clamp at 0 in reverse.
    Inputs.RPMPercent = Clamp01(Inputs.WantedRPM / Config.ForceAmount);
    Inputs.SpeedPercent = Clamp01(Inputs.Speed / Config.MaxSpeed);
    SetBrakeLights(Inputs.InputBrake > 0 || (Inputs.Speed > 1 && throttle < 0));

    body->SetDrag(Config.Drag * Config.RigidbodyDrag);
    // Brings the drag multiplier back to 1 over a few seconds, whatever it was raised or lowered
    // to.
    Config.Drag = engine::Mathf::Lerp(Config.Drag, 1, Clamp01(deltaTime));
    // CalculateAntiRoll reads wheels 0 and 1 of each axle without a check of its own, so this test
    // must come first.
    if (Config.FrontWheels.size() >= 2 && Config.RearWheels.size() >= 2) CalculateAntiRoll();
}

// Purely visual: turns the wheel models, not the colliders. At 10 mph a wheel spins 700 degrees
// per second, or 14 degrees in a 0.02 s frame.
void AICarHandler::AnimateWheels(float speedMph, float steerDegrees, float deltaTime) {
    const size_t count = Config.WheelTransforms.size();
    if (wheelSpin_.size() != count) return;
    // The transforms must list the front wheels first: with more than two wheels the first two
    // steer, with one or two only the first.
    const size_t steered = count > 2 ? 2 : (count > 0 ? 1 : 0);
    for (size_t i = 0; i < count; ++i) {
        engine::Transform* wheel = Config.WheelTransforms[i].get();
        if (!wheel) continue;
        // The spin is kept as an angle of its own, so steering never reads it back through Euler angles.
        wheelSpin_[i] = engine::Mathf::Repeat(wheelSpin_[i] + speedMph * 70 * deltaTime, 360);
        if (i < steered) {
            const float initialYaw =
                i < Config.FrontWheelsInitalRotations.size() ? Config.FrontWheelsInitalRotations[i].y : 0;
            wheelYaw_[i] = engine::Mathf::LerpAngle(wheelYaw_[i], initialYaw + steerDegrees, 5 * deltaTime);
        }
        // Replaces the whole local rotation, so any roll a wheel model had is set to 0.
        wheel->SetLocalRotation(Quaternion::Euler(wheelSpin_[i], wheelYaw_[i], 0));
    }
}

void AICarHandler::SetBrakeLights(bool on) {
    engine::Renderer* lights = BrakeLightRenderer.get();
    // Material swaps happen only on a change. AnimateOnLane and UpdateVehicle share this state, so
    // the lights carry over when a car leaves the rails.
    if (!lights || on == brakeLightsOn_) return;
    brakeLightsOn_ = on;
    const std::shared_ptr<engine::Material>& wanted = on ? BrakeLightsOn : BrakeLightsOff;
    if (wanted) lights->SetSharedMaterial(wanted);
}

// For cars moved along a lane without physics. laneSpeed is in metres per second and is converted
// here, as AnimateWheels expects mph.
void AICarHandler::AnimateOnLane(float laneSpeed, float steerDegrees, bool braking) {
    AnimateWheels(laneSpeed * MetresPerSecondToMph, steerDegrees, engine::Time::deltaTime());
    SetBrakeLights(braking);
}

void AICarHandler::CalculateAntiRoll() {
    engine::Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    lastTravel_[0] = lastTravel_[1] = 0;
    const std::vector<engine::Handle<engine::WheelCollider>>* pairs[] = {&Config.FrontWheels,
                                                                         &Config.RearWheels};
    for (const auto* pair : pairs) {
        engine::WheelCollider* wheels[2] = {(*pair)[0].get(), (*pair)[1].get()};
        bool grounded[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            engine::WheelCollider::Hit hit;
            if (!wheels[side] || !wheels[side]->GetGroundHit(hit)) continue;
            grounded[side] = true;
            const Vector3 local = wheels[side]->transform().InverseTransformPoint(hit.point);
            const float suspension = engine::Mathf::Max(wheels[side]->suspensionDistance, 1e-4f);
            // Suspension travel: 0 fully pressed in, 1 fully stretched. With radius 0.3,
            // suspension 0.2 and the ground 0.4 below the wheel it is 0.5. The lower bound on the
            // suspension length avoids a division by zero.
            lastTravel_[side] = (-local.y - wheels[side]->radius) / suspension;
        }
        if (!grounded[0] && !grounded[1]) continue;
        // Pushes the stretched side down and the compressed side up, which counters body roll.
        // Travels of 0.8 and 0.3 give 50: the first wheel is pushed down by 50, the second up by
        // 50. A wheel in the air gets no force.
        const float force = (lastTravel_[0] - lastTravel_[1]) * 100;
        if (grounded[0]) {
            const engine::Transform& left = wheels[0]->transform();
            body->AddForceAtPosition(left.up() * -force, left.position());
        }
        if (grounded[1]) {
            const engine::Transform& right = wheels[1]->transform();
            body->AddForceAtPosition(right.up() * force, right.position());
        }
    }
}

// ---- each physics step -------------------------------------------------------------------------

void AICarHandler::TrafficAIFixedUpdate() {
    // In flee mode this runs for cars still on the rails too, so a recent velocity is on record
    // when they get hit.
    const bool fleeing = SelfVehicleData && SelfVehicleData->isFleeingFromPlayer;
    if (!fleeing &&
        Runtime().trafficActionWhenHit != TrafficLaneManagerRuntime::ActionWhenHit::FleeFromPlayer)
        return;
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        // Taken before this step's wheel changes; RestoreAIVelocity writes these values back.
        LastVelocity = body->velocity();
        LastAngularVelocity = body->angularVelocity();
    }
    // Front before rear: the rear pass cuts WantedRPM while braking, and the front wheels need the
    // value from before that cut.
    UpdateFrontWheels();
    UpdateRearWheels();
}

// Slip scales grip inversely: at 3 the tyres hold a third as well as at 1. It must never be 0.
void AICarHandler::ApplyFrictionStiffness(engine::WheelCollider& wheel) const {
    wheel.forwardFriction.stiffness = Config.ForwardStiffness / Config.Slip;
    wheel.sidewaysFriction.stiffness = Config.SidewaysStiffness / Config.Slip;
}

void AICarHandler::UpdateFrontWheels() {
    // Largest change of steering angle in one step: 1 degree at 0.02 s.
    const float step = 50 * engine::Time::deltaTime();
    const float limit =
        (Config.SpeedPercentLimitSteer < 1)
            ? engine::Mathf::Max(Config.MaxSteerLimit,
                                 engine::Mathf::Min(((Inputs.SpeedPercent - Config.SpeedPercentLimitSteer) /
                                                     (1 - Config.SpeedPercentLimitSteer)) -
                                                        1,
                                                    1.0f))
            : Config.MaxSteerLimit;
    const float target = Inputs.InputHorizontal * Config.MaxSteer * limit;
    for (const auto& handle : Config.FrontWheels) {
        engine::WheelCollider* wheel = handle.get();
        if (!wheel) continue;
        // The front axle gets half the torque of the rear.
        wheel->motorTorque = Inputs.WantedRPM * 0.5f;
        // The handbrake works on the rear wheels, so it frees the front ones.
        wheel->brakeTorque = Inputs.IsHandbrakeActive ? 0 : Inputs.InputBrake * Config.ForceAmount;
        // Snaps to the target once it is within one step. The difference is taken as an angle, so
        // 359 and 1 count as 2 degrees apart.
        if (engine::Mathf::Abs(engine::Mathf::DeltaAngle(wheel->steerAngle, target)) <= step)
            wheel->steerAngle = target;
        else
            wheel->steerAngle = engine::Mathf::MoveTowardsAngle(wheel->steerAngle, target, step);
        ApplyFrictionStiffness(*wheel);
    }
}

void AICarHandler::UpdateRearWheels() {
    for (const auto& handle : Config.RearWheels) {
        engine::WheelCollider* wheel = handle.get();
        if (!wheel) continue;
        wheel->motorTorque = Inputs.WantedRPM;
        // Full braking wipes out the stored drive, so UpdateVehicle has to build it up again from
        // 0 afterwards.
        if (!IsDestroyed) Inputs.WantedRPM *= 1 - Inputs.InputBrake;
        wheel->brakeTorque = Inputs.InputBrake * Config.ForceAmount;
        // Without the handbrake, Slip creeps back to 1, ten times slower above 1 mph than near
        // standstill. From the 0.35 set by braking, one wheel's step brings it to about 0.351 when
        // moving and 0.363 when slow.
        if (Inputs.IsHandbrakeActive)
            Config.Slip += (3 - Config.Slip) * Clamp01(Inputs.InputAcceleration * 0.9f);
        else
            Config.Slip += (1 - Config.Slip) * (Inputs.Speed > 1 ? 0.002f : 0.02f);
        ApplyFrictionStiffness(*wheel);
    }
}

// ---- hits --------------------------------------------------------------------------------------

void AICarHandler::OnCollisionEnter(const engine::Collision& collision) {
    HandleContact(&collision);
}

// Takes the route of a real hit but without impact data: no sparks, sound or damage, only the
// detaching. The impact window and the destroyed check still apply.
void AICarHandler::DebugBringOffRoad() {
    HandleContact(nullptr);
}

void AICarHandler::HandleContact(const engine::Collision* collision) {
    if (IsDestroyed || TimeSinceLastImpact < ImpactWindow) return;
    // A contact without points tells nothing about the impact.
    if (collision && collision->contactCount == 0) return;
    // Restarted only after the check for contact points, so an empty contact does not use up the
    // window.
    TimeSinceLastImpact = 0;
    TrafficLaneManagerRuntime& runtime = Runtime();
    bool hitByPlayer = false;
    if (collision) {
        const engine::ContactPoint& contact = collision->GetContact(0);
        // Closing speed along the contact normal: 10 m/s head-on counts as 10, the same speed at
        // 60 degrees from the normal as 5.
        const float strength = Vector3::Dot(contact.normal, collision->relativeVelocity);
        if (strength >= 7.5f) runtime.DoSpark(contact.point);
        if (engine::AudioSource* source = runtime.hitSource.get()) {
            // Loudness grows with strength within each sound: a small hit of 12 plays at 0.8, a
            // big one of 20 at 0.5 and one of 80 or more at 2.
            const bool big = strength >= 20;
            const float volume = big ? engine::Mathf::Clamp(strength / 40, 0.3f, 2.0f)
                                     : engine::Mathf::Clamp(strength / 15, 0.3f, 1.0f);
            source->pitch = engine::Random::Range(0.9f, 1.1f);
            // The source belongs to the manager and is shared, so it is moved to the contact
            // before each sound.
            source->transform().SetPosition(contact.point);
            source->PlayOneShot(big ? runtime.bigHitSound : runtime.smallHitSound, volume);
        }
        if (collision->gameObject && runtime.playerLayer.Contains(collision->gameObject->layer())) {
            // A glancing or separating contact (negative strength) must not heal the car.
            if (strength > 0) {
                // Only the player's hits cost health. A strength of 25 takes 0.25, just enough to
                // bring an undamaged car to the smoke threshold.
                VehicleHealth -= strength / 100;
                UpdateVehicleStatus();
            }
            hitByPlayer = true;
        }
    }
    // The damage above may already have destroyed the car and taken it off the rails, hence the
    // fresh look at isOnRoad.
    if (SelfVehicleData && SelfVehicleData->isOnRoad && !SelfVehicleData->isFleeingFromPlayer)
        DetachVehicleFromRails(hitByPlayer);
    // Runs last and gives the player's car its stored velocities back, so ramming traffic does not
    // stop it.
    if (hitByPlayer) RestorePlayerVelocity();
}

void AICarHandler::SetVehiclePhysical() {
    SetWheelCollidersActive(true);
    // The flag guards the counter: a car is added to totalOffRoad once, however often it is made
    // physical.
    if (SelfVehicleData && SelfVehicleData->isOnRoad) {
        SelfVehicleData->isOnRoad = false;
        ++Runtime().totalOffRoad;
    }
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
    }
}

void AICarHandler::DetachVehicleFromRails(bool /*wasPlayer*/) {
    // A wreck cannot be detached any more, so OnVehicleDestroyed calls this before it sets
    // IsDestroyed.
    if (IsDestroyed) return;
    using Action = TrafficLaneManagerRuntime::ActionWhenHit;
    switch (Runtime().trafficActionWhenHit) {
        case Action::FleeFromPlayer:
            SetVehiclePhysical();
            // The flee path waits two seconds; until then the car just rolls on with its
            // handed-over velocity.
            if (gameObject().activeInHierarchy()) StartSequence(InitialFleePathDelay());
            break;
        case Action::StopBecomePhysical:
            SetVehiclePhysical();
            if (SelfRigidbody) SelfRigidbody->SetInterpolation(engine::Rigidbody::Interpolation::Interpolate);
            break;
        case Action::NothingIgnoreCollisions:
            break;
        default:
            engine::Log::Warning(
                "This TrafficLaneManager action when hit does is not setup on how to handle a collision!");
            break;
    }
    // A body that has just become physical keeps moving along its nose instead of starting from
    // rest. One that stayed kinematic, as when collisions are ignored, is left alone.
    if (engine::Rigidbody* body = SelfRigidbody.get())
        if (!body->isKinematic()) body->SetVelocity(transform().forward() * Inputs.Speed);
}

// ---- damage ------------------------------------------------------------------------------------

void AICarHandler::DamageVehicle(float DamageAmount) {
    // Damage is given in percent of full health: 20 takes 0.2. Unlike a weapon hit, this does not
    // take the car off the rails.
    VehicleHealth -= DamageAmount / 100;
    UpdateVehicleStatus();
}

void AICarHandler::OnWeaponAttack(float Damage) {
    if (IsDestroyed) return;
    // Weapons count five times: a Damage of 10 takes 0.5, so two such hits set an undamaged car on
    // fire.
    VehicleHealth -= Damage * 5 / 100;
    UpdateVehicleStatus();
    if (SelfVehicleData && SelfVehicleData->isOnRoad && !SelfVehicleData->isFleeingFromPlayer)
        DetachVehicleFromRails(false);
}

// The effect becomes a child of the car and moves with it. The prefab is dereferenced directly, so
// callers check the template first.
engine::GameObject* AICarHandler::CreateEffect(const std::shared_ptr<const engine::Prefab>& effect,
                                               bool atParticlePose) {
    engine::GameObject* object = engine::Instantiate(*effect, &transform());
    engine::Transform& pose = object->transform();
    if (atParticlePose) {
        pose.SetLocalPosition(ParticleTransform.position);
        pose.SetLocalRotation(ParticleTransform.rotation);
        pose.SetLocalScale(ParticleTransform.scale);
    } else {
        pose.SetLocalPosition(Vector3::zero);
        pose.SetLocalRotation(Quaternion::identity);
        pose.SetLocalScale(Vector3::one);
    }
    return object;
}

// The steps add up: smoke from 0.75 down, fire from 0, explosion from -0.5. One heavy hit can pass
// several in a single call. Each effect is created once and then only adjusted.
void AICarHandler::UpdateVehicleStatus() {
    if (IsDestroyed) return;
    TrafficLaneManagerRuntime& runtime = Runtime();
    if (VehicleHealth <= 0.75f && runtime.smokeParticlesTemplate) {
        if (!SmokeParticles)
            SmokeParticles =
                CreateEffect(runtime.smokeParticlesTemplate, true)->GetComponent<engine::ParticleSystem>();
        if (engine::ParticleSystem* smoke = SmokeParticles.get()) {
            // At health 0.5 this is 1 particle per second in grey 0.75; at 0 it is 2 per second in
            // grey 0.5, the darkest shade.
            smoke->emission.rateOverTime = (1 - VehicleHealth) * 2;
            const float grey = 1 - 0.5f * Clamp01(1 - VehicleHealth);
            smoke->main.startColor = engine::Color(grey, grey, grey, 1);
        }
    }
    if (VehicleHealth <= 0 && runtime.fireParticlesTemplate) {
        if (!FireParticles)
            FireParticles =
                CreateEffect(runtime.fireParticlesTemplate, true)->GetComponent<engine::ParticleSystem>();
        if (engine::AudioSource* burning = BurningAudioSource.get()) {
            burning->SetEnabled(true);
            if (!burning->isPlaying()) burning->Play();
            burning->volume = Clamp01(1 - VehicleHealth);
        }
        if (engine::ParticleSystem* fire = FireParticles.get())
            fire->emission.rateOverTime = (1 - VehicleHealth) * 5;
    }
    // Destruction depends on the explosion template being set. OnVehicleDestroyed raises
    // IsDestroyed, which makes later calls return at the top, so the explosion happens once.
    if (VehicleHealth <= -0.5f && runtime.explosionParticlesTemplate) {
        if (!Explosion) Explosion = CreateEffect(runtime.explosionParticlesTemplate, false);
        OnVehicleDestroyed();
    }
}

void AICarHandler::OnVehicleDestroyed() {
    // Has to come before IsDestroyed is set, because DetachVehicleFromRails refuses wrecks.
    if (SelfVehicleData && SelfVehicleData->isOnRoad && !SelfVehicleData->isFleeingFromPlayer)
        DetachVehicleFromRails(false);
    IsDestroyed = true;
    SetSirenNear(false);
    SetInputsToRest();
    SetEngineAudio(false);
    engine::Renderer* body = VehicleBodyRenderer.get();
    if (body && !VehicleBodyMaterials.empty()) {
        // Every burnt car shares the one burnt material, so burnt cars still draw together.
        std::vector<std::shared_ptr<engine::Material>> burnt(VehicleBodyMaterials.size(),
                                                             Runtime().burntMaterial);
        body->SetSharedMaterials(std::move(burnt));
    }
}

void AICarHandler::ResetVehicle() {
    // The body wears the burnt materials only after destruction, so this must be read before the
    // flag is cleared below.
    if (IsDestroyed) {
        if (engine::Renderer* body = VehicleBodyRenderer.get())
            body->SetSharedMaterials(VehicleBodyMaterials);
    }
    VehicleHealth = 1;
    IsDestroyed = false;
    // Smoke and fire are held as particle components; their whole game objects are destroyed, not
    // just the components.
    for (engine::GameObject* effect :
         {SmokeParticles ? &SmokeParticles->gameObject() : nullptr,
          FireParticles ? &FireParticles->gameObject() : nullptr, Explosion.get()}) {
        if (effect) engine::Destroy(effect);
    }
    // Cleared so that UpdateVehicleStatus creates new effects when the car is damaged again.
    SmokeParticles = nullptr;
    FireParticles = nullptr;
    Explosion = nullptr;
    // A repaired car is silent: the burning sound only ever starts at the fire step.
    if (engine::AudioSource* burning = BurningAudioSource.get()) {
        burning->Stop();
        burning->SetEnabled(false);
    }
    ClearFleePath();
}

// ---- flee paths --------------------------------------------------------------------------------

engine::Sequence AICarHandler::InitialFleePathDelay() {
    co_await engine::Seconds(2);
    // Checked again after the wait, since the car may have been put back on its lane meanwhile.
    if (SelfVehicleData && (!SelfVehicleData->isOnRoad || SelfVehicleData->isFleeingFromPlayer))
        GenerateFleePath();
}

void AICarHandler::GenerateFleePath() {
    // UpdateAIInputs asks on every frame at the end of a path; this keeps a single sequence
    // running and spaces out attempts after a failure.
    if (isGeneratingFleePath || engine::Time::time() < fleePathRetryTime) return;
    fleeGeneration_ = StartSequence(DoGenerateFleePath());
}

void AICarHandler::ClearFleePath() {
    // Stopped first, or a half-done sequence would go on adding points to the cleared list. A
    // stopped sequence never reaches its own last line, so the busy flag is lowered by hand.
    fleeGeneration_.Stop();
    isGeneratingFleePath = false;
    PathData.generatedPath.clear();
    PathData.cachedPathLength = 0;
    PathData.curPointId = 0;
    PathData.hasReachedDestination = false;
    PathData.hasPathGenerated = false;
}

void AICarHandler::OnDisable() {
    // Deactivation stops the generating sequence; let the next one start.
    isGeneratingFleePath = false;
}

engine::Sequence AICarHandler::DoGenerateFleePath() {
    isGeneratingFleePath = true;
    fleePathFailed = false;
    PathData.generatedPath.clear();
    PathData.generatedPath.reserve(static_cast<size_t>(Runtime().pointsToGenerate));
    PathData.cachedPathLength = 0;
    PathData.curPointId = 0;
    PathData.hasReachedDestination = false;
    // Set before any point exists, so the car can set off on the first published batch instead of
    // waiting for the whole path.
    PathData.hasPathGenerated = true;
    // Each waypoint starts from the position and heading of the one before, so the path grows as a
    // chain from the car's own pose.
    Vector3 point = transform().position();
    Vector3 heading = transform().forward();
    const int total = Runtime().pointsToGenerate;
    for (int i = 0; i < total; ++i) {
        if (!GenerateFleePoint(point, heading)) {
            fleePathFailed = true;
            break;
        }
        PathData.generatedPath.push_back(point);
        // Spreads the costly road queries over frames. With 4 points per frame and 10 in total,
        // the published length goes 4, 8, and then 10 after the loop.
        if ((i + 1) % FleePointsPerFrame == 0) {
            PathData.cachedPathLength = static_cast<int>(PathData.generatedPath.size());
            if (PathData.curPointId < PathData.cachedPathLength) PathData.hasReachedDestination = false;
            co_await engine::NextFrame();
        }
    }
    PathData.cachedPathLength = static_cast<int>(PathData.generatedPath.size());
    if (PathData.curPointId < PathData.cachedPathLength) PathData.hasReachedDestination = false;
    // After a failure the points found so far are kept and driven; only the next attempt is held
    // back.
    if (fleePathFailed) fleePathRetryTime = engine::Time::time() + FleePathRetryDelay;
    isGeneratingFleePath = false;
}

void AICarHandler::FleePathFailure(const std::string& message) {
    if (Runtime().logWhenPathGenerationFails) engine::Log::Warning("{}", message);
}

bool AICarHandler::FindFleeStart(Vector3 point, Vector3 heading, Vector3& start) {
    TrafficLaneManagerRuntime& runtime = Runtime();
    const int checks = runtime.initialPosAngleChecks;
    const float spread = checks > 1 ? 180.0f / static_cast<float>(checks - 1) : 0;
    engine::RaycastHit ground;
    engine::NavMesh::Hit sample;
    for (int j = 0; j < checks; ++j) {
        const float sign = (j % 2 == 1) ? -1.0f : 1.0f;
        const float angle =
            sign * std::floor(static_cast<float>(j) / 2 + 0.5f) * spread * static_cast<float>(j);
        // The ray starts 5 units above the candidate, so it still meets the road where it climbs.
        // The first candidate lies straight ahead.
        const Vector3 origin = point + Turned(heading, angle) * runtime.moveIncrement + Vector3::up * 5;
        if (!engine::Physics::Raycast(origin, Vector3::down, ground, 100, runtime.roadLayer)) {
            FleePathFailure("initialCheck raycast failed!");
            continue;
        }
        // The road hit must also lie within 1 unit of the road navigation mesh. start is written
        // only on success.
        if (engine::NavMesh::SamplePosition(ground.point, sample, 1, runtime.roadOnlyNavMeshQueryFilter)) {
            start = sample.position;
            return true;
        }
    }
    FleePathFailure("initialCheck found no point of the road ahead to start from!");
    return false;
}

// Every probe along the direction must lie on the road, the farthest tested first: with 3 checks
// and a distance of 10 these are at 30, 20 and 10. With no checks the answer is true.
bool AICarHandler::SideRoadExists(Vector3 from, Vector3 direction, int checks) {
    TrafficLaneManagerRuntime& runtime = Runtime();
    engine::NavMesh::Hit sample;
    for (int n = checks; n >= 1; --n) {
        const Vector3 probe =
            from + direction * (runtime.distanceToCheckForAttachedRoads * static_cast<float>(n));
        if (!engine::NavMesh::SamplePosition(probe, sample, 5, runtime.roadOnlyNavMeshQueryFilter))
            return false;
    }
    return true;
}

bool AICarHandler::FindOtherEdge(Vector3 edge, Vector3 normal, Vector3& other, const char* samplingFailure) {
    TrafficLaneManagerRuntime& runtime = Runtime();
    const float increment = runtime.moveToOtherSideOfRoadIncrement;
    engine::NavMesh::Hit sample, found;
    // Starts at 1 because step 0 would be the known edge itself. With an increment of 2 the probes
    // lie 2, 4, 6 units out and so on.
    for (int k = 1; k < runtime.otherEdgeCheckAttempts; ++k) {
        if (!engine::NavMesh::SamplePosition(edge + normal * (increment * static_cast<float>(k)), sample,
                                             increment, runtime.roadOnlyNavMeshQueryFilter)) {
            FleePathFailure(samplingFailure);
            return false;
        }
        // The closest edge may still be the one the search started from, so anything nearer than
        // the minimum distance is passed over.
        if (engine::NavMesh::FindClosestEdge(sample.position, found, runtime.roadOnlyNavMeshQueryFilter) &&
            Vector3::Distance(found.position, edge) >= runtime.minAllowedDistanceForOtherEdge) {
            other = found.position;
            return true;
        }
    }
    return false;
}

bool AICarHandler::GenerateFleePoint(Vector3& point, Vector3& heading) {
    TrafficLaneManagerRuntime& runtime = Runtime();
    const auto& filter = runtime.roadOnlyNavMeshQueryFilter;
    engine::NavMesh::Hit sample, edgeHit;
    // a. Where the road goes on from here.
    Vector3 next;
    // point and heading are written only at the very end, so a failure at any stage leaves the
    // caller's values unchanged.
    if (!FindFleeStart(point, heading, next)) return false;
    // b. Side roads left and right, and whether the road goes on ahead.
    const int checks = runtime.totalAttachedRoadsChecks;
    const bool left = SideRoadExists(next, Turned(heading, -90), checks);
    const bool right = SideRoadExists(next, Turned(heading, 90), checks);
    bool ahead = true;
    if (right)
        ahead = engine::NavMesh::SamplePosition(next + heading * runtime.distanceToCheckForAttachedRoads,
                                                sample, 5, filter);
    // c. At a junction: go on, jump ahead, or turn.
    const auto moveIfClearOfEdge = [&](Vector3 probe) {
        // Moves the waypoint only if the probe finds road at least 0.5 units from its edge;
        // otherwise next stays where it is.
        if (!engine::NavMesh::SamplePosition(probe, sample, 5, filter)) return;
        if (engine::NavMesh::FindClosestEdge(sample.position, edgeHit, filter) && edgeHit.distance >= 0.5f)
            next = sample.position;
    };
    if (left || right) {
        const float r = engine::Random::Value();
        const float jump = runtime.moveIncrement * 3;
        // With the road open ahead, half of all draws leave the waypoint alone, three in ten jump
        // three increments ahead, and two in ten turn off. With no road ahead the car tries to
        // turn.
        if (r > 0.2f && ahead) {
            if (r <= 0.5f) moveIfClearOfEdge(next + heading * jump);
        } else {
            // A single side road decides the direction; with one on each side it is an even draw.
            const bool turnRight = (right && !left)   ? true
                                   : (left && !right) ? false
                                                      : engine::Random::Value() >= 0.5f;
            moveIfClearOfEdge(next + Turned(heading, turnRight ? 90.0f : -90.0f) * jump);
        }
    }
    // d. The nearest edge of the road.
    if (!engine::NavMesh::FindClosestEdge(next, edgeHit, filter)) {
        FleePathFailure("initialCheck navmesh failed to find closest near edge!");
        return false;
    }
    Vector3 edge = edgeHit.position;
    // Flat direction from the edge into the road. The search wants the edge on the left of travel,
    // where this points right; a negative cross product with the heading means the edge is on the
    // right.
    Vector3 across = PlanarUnit(next - edge);
    // e. The edge on the wrong side: look for the one across the road instead.
    if (Vector3::Cross(heading, across).y < 0) {
        Vector3 replacement;
        if (!FindOtherEdge(
                edge, across, replacement,
                "Replacement edge search failed to sample the navmesh, you probably need to reduce "
                "moveToOtherSideOfRoadIncrement")) {
            FleePathFailure("Failed to find replacement edge after " +
                            std::to_string(runtime.otherEdgeCheckAttempts) + " attempts");
            return false;
        }
        edge = replacement;
        // Recomputed from the new edge, because the search for the opposite edge walks along it
        // and the final heading is derived from it.
        across = PlanarUnit(next - edge);
    }
    // f. The opposite edge.
    Vector3 opposite;
    if (!FindOtherEdge(edge, across, opposite,
                       "Other edge search failed to sample the navmesh, you probably need to reduce "
                       "moveToOtherSideOfRoadIncrement")) {
        FleePathFailure("Failed to find other edge after " + std::to_string(runtime.otherEdgeCheckAttempts) +
                        " attempts");
        return false;
    }
    // g. The waypoint, part of the way across; the heading runs along the road.
    if (!engine::NavMesh::SamplePosition(edge + (opposite - edge) * runtime.midPointAlignment, sample, 15,
                                         filter)) {
        FleePathFailure("Found edges but failed to align with navmesh when setting midpoint!");
        return false;
    }
    // An alignment of 0 would lie on the left edge and 1 on the right; on a road 8 units wide,
    // 0.25 gives a point 2 units from the left edge, then snapped to the mesh.
    point = sample.position;
    // across points right, so a quarter turn to the left gives the direction of travel, ready for
    // the next waypoint.
    heading = Turned({across.x, 0, across.z}, -90);
    return true;
}

// ---- towing and velocities ---------------------------------------------------------------------

void AICarHandler::AttachVehicleToTowTruck() {
    // The towed car must not stand on its own wheel colliders while it hangs on the truck.
    SetWheelCollidersActive(false);
    if (SelfVehicleData && SelfVehicleData->isOnRoad) {
        SelfVehicleData->isOnRoad = false;
        ++Runtime().totalOffRoad;
    }
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        // Computed from the mass stored in Setup, not the current one, so attaching twice does not
        // shrink it twice: 1500 becomes 150 each time.
        body->SetMass(massBeforeTow * 0.1f);
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->SetInterpolation(engine::Rigidbody::Interpolation::Interpolate);
    }
    isConnectedToTowTruck = true;
}

// Puts the full mass back before the car is released. What happens next follows the manager's
// action for hit cars; the flee and stop modes switch the wheel colliders on again. A wreck
// returns early there, so its colliders stay off.
void AICarHandler::DetatchVehicleFromTowTruck() {
    if (SelfRigidbody) SelfRigidbody->SetMass(massBeforeTow);
    DetachVehicleFromRails(false);
    isConnectedToTowTruck = false;
}

// Returns the body to the velocities last recorded by TrafficAIFixedUpdate, which only records in
// flee mode or while the car is fleeing.
void AICarHandler::RestoreAIVelocity() {
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        body->SetVelocity(LastVelocity);
        body->SetAngularVelocity(LastAngularVelocity);
    }
}

void AICarHandler::RestorePlayerVelocity() {
    if (VehicleManager::Instance) VehicleManager::Instance->RestoreLastPlayerVelocities();
}
