// The traffic record of one pooled vehicle: its scene references, the lane pose it follows, where it
// is in the network and the driving character it was given. Shared by the traffic runtime, the AI
// driving and the pursuit behaviour.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector.h"
#include "traffic/BlockageType.h"

class AICarHandler;

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

class VehicleTrafficData {
public:
    // From a vehicle template's references; `wheels` may be empty. Rolls the overspeed multiplier (1,
    // or 1..1.5 for one driver in five) and the driver type (0..15).
    VehicleTrafficData(engine::GameObject* vehicleObj, const std::vector<engine::Transform*>& wheels,
                       engine::Handle<engine::AudioSource> hornAudio,
                       engine::Handle<engine::Rigidbody> vehicleRigidbody,
                       engine::Handle<AICarHandler> carHandler);

    engine::Handle<engine::GameObject> vehicleObj;
    engine::Handle<engine::Rigidbody> vehicleRigidbody;
    std::vector<engine::Handle<engine::Transform>> wheels;
    engine::Handle<engine::AudioSource> hornAudio;

    // The lane pose the vehicle is placed at while it follows its lane.
    engine::Quaternion wantedRotation = engine::Quaternion::identity;
    engine::Vector3 wantedPosition;
    BlockageType activeBlockage = BlockageType::None;
    float timeSinceLastValidRaycast = 0;  // above 0.1 exempts the vehicle from the ray-cast budget
    engine::Vector3 lastTargetPosition;

    // A lane change in progress: lateral offset blended out as laneChangeProgress runs 0..1.
    engine::Vector3 laneChangePositionOffset;
    engine::Vector3 laneChangeInitialPositionOffset;
    float laneChangeProgress = 0;

    engine::Handle<AICarHandler> carHandler;
    float speedPercent = 0;  // the current lane speed, in units per second despite the name

    bool isOnRoad = true;  // false once it is a free physics body
    bool isFleeingFromPlayer = false;
    bool hasAlreadyBeenPulledOver = false;
    bool isBeingPulledOver = false;
    bool isOnIntersection = false;
    bool isChangingLane = false;
    bool isAllowedOffRoadMovement = false;

    float overspeedMultiplier = 1;
    int driverType = 0;  // types 3 and 13 drive up to 15 units per second over the limit

    // Where its lane record is; -1 when it is on no lane.
    int activeRoadId = -1;
    int activeLaneId = -1;
    int activeIdInLane = -1;

    bool canBeRecycled = false;
};
