// The component on every bike model: the catalogue facts it was built from and the model's parts that
// the workshop paints and fits wheels to, that the bike's physics drives (container, main body, steer
// pivot, axles, nitro exhausts), that the rider sits on and reaches for (rider spawn, IK points) and
// that the camera follows.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/BikeDefinition.h"
#include "vehicle/BikeRecolorData.h"

class BikeControl;
class RiderConfig;

// What the rider component takes from the bike.
struct BikeAnimationSettings {
    bool IKActive = true;
    float restTime = 3;  // seconds the rider lies before the respawn
    BikeAnimation::IKPointsClass IKPoints;
    engine::Handle<engine::Transform> eventPoint;
};

class BikeConfig : public engine::Component, public BikeDefinition {
public:
    // ---- the model's parts
    // Receives the rigid body in a map: the model's root.
    engine::Handle<engine::GameObject> bikeContainer;
    // Pitches with a wheelie; the body, the seat and the rider hang under it.
    engine::Handle<engine::Transform> mainBodyTransform;
    // The handlebar pivot: forks, bars, headlight.
    engine::Handle<engine::Transform> steerTransform;
    // The wheel models hang here; the physics spins them.
    engine::Handle<engine::Transform> frontWheelSpawnTransform, rearWheelSpawnTransform;
    // Move up and down with the suspension.
    engine::Handle<engine::Transform> wheelAxleFront, wheelAxleBack;
    // The nitro flames at the exhaust ends (not emitting until the boost runs).
    engine::Handle<engine::ParticleSystem> nitroParticleL, nitroParticleR;
    engine::Handle<engine::Transform> camera3rdPersonTransform, camera1stPersonTransform;
    engine::Handle<engine::Transform> riderSpawnTransform;
    BikeAnimationSettings bikeAnimationSettings;
    // The renderers and material slots that take the paint.
    std::vector<BikeRecolorData> bikeRecolorData;

    // Builds the playable bike on the model (rigid body, controller, sounds, tuning, the vehicle
    // record, crash and water handlers) and the rider component on the rider model, which must already
    // sit under riderSpawnTransform. Answers the new controller (null without a container).
    BikeControl* GenerateIngameVehicleComponents(RiderConfig& riderConfig);
};
