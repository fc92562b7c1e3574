// A bike of the catalogue: the template the playable bike is built from. Only the catalogue facts are
// here so far (id, name, price and the four stats in 0..1); the bike's build data joins them with the
// bike itself.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"

namespace engine {
class ParticleSystem;
}
class BikeControl;
struct RiderConfig;

struct BikeConfig {
    // Where the rider's hands and feet go on the bike.
    struct IKPointsClass {
        engine::Handle<engine::Transform> RightHand, LeftHand, RightFoot, LeftFoot;
    };
    // What the rider's animation takes from the bike.
    struct BikeAnimationSettings {
        bool IKActive = true;
        float restTime = 3;  // seconds on the ground after a crash
        IKPointsClass IKPoints;
        engine::Handle<engine::Transform> eventPoint;
    };

    int bikeId = 0;  // equals the bike's index in VehicleManager::bikes
    std::string bikeName;
    float bikePrice = 0;  // credits
    float bikeSpeed = 0;
    float bikeAcceleration = 0;
    float bikeHandling = 0;
    float bikeStrength = 0;

    // ---- the built bike model's physics facts and transforms
    float mass = 2500;
    float wheelRadius = 0.35f;
    float wheelMass = 1000;
    float wheelDistance = 0.2f;
    float maxSteerAngle = 30;
    engine::Handle<engine::GameObject> bikeContainer;  // receives the rigid body
    engine::Handle<engine::Transform> mainBodyTransform, steerTransform;
    engine::Handle<engine::Transform> frontWheelSpawnTransform, rearWheelSpawnTransform;
    engine::Handle<engine::Transform> wheelAxleFront, wheelAxleBack;
    engine::Handle<engine::ParticleSystem> nitroParticleL, nitroParticleR;
    engine::Handle<engine::Transform> camera3rdPersonTransform, camera1stPersonTransform;
    engine::Handle<engine::Transform> riderSpawnTransform;
    BikeAnimationSettings bikeAnimationSettings;

    // Builds the playable bike on the model (rigid body, controller, sounds, tuning, the vehicle
    // record, crash and water handlers) and the rider component on the rider model, which must already
    // sit under riderSpawnTransform. Answers the new controller (null without a container).
    BikeControl* GenerateIngameVehicleComponents(RiderConfig& riderConfig);
};
