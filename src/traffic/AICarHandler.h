// The driver of one traffic vehicle. While the vehicle follows its lane (the traffic runtime moves it)
// this keeps its engine sound and its speeding record current. Once the vehicle has left its lane it
// is a four-wheeled physics car driven from here: waypoints of a flee path generated on the road-only
// navigation mesh, a steering and throttle law with three rotating sphere-cast whiskers, reversing
// when stuck, all-wheel drive through the wheel colliders, anti-roll and turning visual wheels.
// Contacts damage it (smoke, fire, explosion, burnt paint), take it off its lane and give the player
// back the velocity the impact took.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector.h"
#include "traffic/AICarInputs.h"
#include "traffic/AICarVehicleConfig.h"
#include "traffic/AICarVehicleData.h"

class SirenHandler;
class VehicleTrafficData;

namespace engine {
class AudioSource;
class GameObject;
class Material;
class ParticleSystem;
class Prefab;
class Renderer;
class Rigidbody;
class WheelCollider;
struct Collision;
}  // namespace engine

class AICarHandler : public engine::Component {
public:
    // Local pose of the smoke and fire effects.
    struct ParticlePose {
        engine::Vector3 position;
        engine::Quaternion rotation = engine::Quaternion::identity;
        engine::Vector3 scale = engine::Vector3::one;
    };

    // ---- links
    engine::Handle<engine::Transform> selfTransform;
    engine::Handle<engine::Rigidbody> SelfRigidbody;
    VehicleTrafficData* SelfVehicleData = nullptr;  // owned by the runtime's vehicle list
    AICarVehicleData PathData;
    AICarVehicleConfig Config;
    AICarInputs Inputs;

    // ---- physics memory
    engine::Vector3 LastVelocity, LastAngularVelocity;
    float TimeSinceLastImpact = 0;

    // ---- whiskers
    std::vector<float> raycastHitDistance;  // per whisker; -1 = nothing hit
    int curRaycastId = 0;
    float visionAngle = 30;
    int totalRaycasts = 3;
    float raycastMaxDistance = 25;
    float DistanceToReachWaypoint = 40;

    bool CacheIsWheelColliderActive = true;

    // ---- health and effects
    float VehicleHealth = 1;  // smoke at 0.75 or less, fire at 0 or less, explosion at -0.5 or less
    bool IsDestroyed = false;
    engine::Handle<engine::AudioSource> BurningAudioSource;
    engine::Handle<engine::ParticleSystem> SmokeParticles, FireParticles;
    engine::Handle<engine::GameObject> Explosion;
    engine::Handle<engine::Renderer> VehicleBodyRenderer;
    std::vector<std::shared_ptr<engine::Material>> VehicleBodyMaterials;
    ParticlePose ParticleTransform;
    // Brake lights: the renderer and its two shared materials (lit and dark).
    engine::Handle<engine::Renderer> BrakeLightRenderer;
    std::shared_ptr<engine::Material> BrakeLightsOn, BrakeLightsOff;

    // ---- engine sound
    engine::Handle<engine::AudioSource> EngineAudioSource, EngineTransmission;
    bool EngineAudioSet = false, EngineTransmissionSet = false;
    float MinEnginePitch = 0.45f, MaxEnginePitch = 1.2f;
    float MinEngineVolume = 0.4f, MaxEngineVolume = 0.55f;
    float MinTransmissionPitch = 0.2f, MaxTransmissionPitch = 1.1f;
    float MinTransmissionVolume = 0.1f, MaxTransmissionVolume = 0.2f;

    // ---- police and driver data
    bool isANPRGenerated = false, isANPRActive = false, isPoliceVehicle = false;
    std::string driverName;
    bool isMaleDriver = false;
    bool hasValidInsurance = false, hasValidRegistration = false;
    bool hasBeenSeenSpeeding = false;
    int speedingSpeed = 0;  // mph

    // The police car's light bar, and whether its siren runs while the car is near.
    engine::Handle<SirenHandler> Siren;
    bool SirenRunsWhenNear = false;

    // ---- towing
    float massBeforeTow = 0;
    bool isConnectedToTowTruck = false;

    // ---- set-up and the runtime's calls
    void Setup(engine::Rigidbody* NewRigidbody, VehicleTrafficData* NewVehicleData, bool isPoliceVehicle);
    void TrafficAIUpdate();
    void TrafficAIFixedUpdate();
    void SetWheelCollidersActive(bool WantActive);
    void UpdateEngineAudio(float SpeedPercent);
    void SetEngineAudioState(bool WantActive);
    void SetEngineAudio(bool WantActive);
    // The runtime's near bands switch the siren on (when the template runs it) and the far ones off.
    void SetSirenNear(bool near);

    // ---- driving steps
    void UpdateAIInputs();
    // Steering and throttle towards targetPos; gives back the distance to it.
    void AIInputCalculation(engine::Vector3 targetPos, float& distance);
    void UpdateVehicle();
    void UpdateRaycasts();
    void CalculateAntiRoll();
    void UpdateFrontWheels();
    void UpdateRearWheels();
    // The visual wheels and brake lights of a car following its lane (near bands only): spin by the
    // lane speed (units per second), front wheels steered towards `steerDegrees`.
    void AnimateOnLane(float laneSpeed, float steerDegrees, bool braking);

    // ---- hits and damage
    void OnCollisionEnter(const engine::Collision& collision) override;
    // The contact handler without collision data.
    void DebugBringOffRoad();
    void DamageVehicle(float DamageAmount);
    void OnWeaponAttack(float Damage);
    void UpdateVehicleStatus();
    void OnVehicleDestroyed();
    void ResetVehicle();
    void DetachVehicleFromRails(bool wasPlayer);

    // ---- flee paths
    engine::Sequence InitialFleePathDelay();
    // Starts generating a new path over the next frames (nothing while one is being generated or
    // while a failed attempt is backing off).
    void GenerateFleePath();
    // Generates the path, a few points per frame; false in fleePathFailed when a step failed.
    engine::Sequence DoGenerateFleePath();
    bool isGeneratingFleePath = false;
    bool fleePathFailed = false;
    float fleePathRetryTime = 0;  // game time before which no new path is started

    // ---- towing and velocities
    void AttachVehicleToTowTruck();
    void DetatchVehicleFromTowTruck();
    void RestoreAIVelocity();
    void RestorePlayerVelocity();

    // Points of a flee path generated per frame, and the pause after a failed generation.
    static constexpr int FleePointsPerFrame = 20;
    static constexpr float FleePathRetryDelay = 1;

protected:
    void OnDisable() override;

private:
    void HandleContact(const engine::Collision* collision);
    void SetInputsToRest();
    void SetVehiclePhysical();
    void ApplySpeedCheck();
    void ClearFleePath();
    // One step of the flee path from `point` along `heading`; false (logged when asked) on failure.
    bool GenerateFleePoint(engine::Vector3& point, engine::Vector3& heading);
    bool FindFleeStart(engine::Vector3 point, engine::Vector3 heading, engine::Vector3& start);
    bool SideRoadExists(engine::Vector3 from, engine::Vector3 direction, int checks);
    bool FindOtherEdge(engine::Vector3 edge, engine::Vector3 normal, engine::Vector3& other,
                       const char* samplingFailure);
    void FleePathFailure(const std::string& message);
    engine::GameObject* CreateEffect(const std::shared_ptr<const engine::Prefab>& effect,
                                     bool atParticlePose);
    void ApplyFrictionStiffness(engine::WheelCollider& wheel) const;
    // Spins every visual wheel by the speed (mph) and blends the steered ones towards the angle.
    void AnimateWheels(float speedMph, float steerDegrees, float deltaTime);
    void SetBrakeLights(bool on);

    engine::SequenceHandle fleeGeneration_;
    float lastTravel_[2] = {0, 0};
    std::vector<float> wheelSpin_, wheelYaw_;  // per visual wheel, degrees
    bool brakeLightsOn_ = false;               // anti-roll: the suspension travel last computed for each side
};
