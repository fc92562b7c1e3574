// The baked road network of every map: roads, their lanes, the lanes they continue into and cross,
// and the vehicles on each lane. Read-only at run time apart from the per-lane vehicle lists and the
// road-closed flags. The component itself carries no behaviour; its nested records are the data.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "traffic/BlockageType.h"

class LaneBezierHandler;

namespace engine {
class ParticleSystem;
}

class TrafficLaneManagerData : public engine::Component {
public:
    // A lane address in the same map.
    struct JointLaneData {
        int roadId = -1;
        int laneId = -1;
    };

    // One vehicle on one lane: made when the vehicle enters the lane, removed when it leaves.
    struct AIVehicleLaneData {
        int vehicleId = -1;         // index in the runtime's vehicle list
        float vehicleProgress = 0;  // 0..1 along the lane
        float vehicleSpeed = 0;     // units per second
        int calculationMode = 0;    // distance band 0..4 (5 only while spawning)
        float timeUntilHornCanBeUsedAgain = 0;
        bool cachedIsJointLaneIntersection = false;  // the lane leads into an intersection road
        float totalTimePulledOver = 0;
        BlockageType lastBlockageReason = BlockageType::None;

        AIVehicleLaneData() = default;
        AIVehicleLaneData(int vehicleId, float progress, float speed, int mode)
            : vehicleId(vehicleId), vehicleProgress(progress), vehicleSpeed(speed), calculationMode(mode) {}
    };

    struct TrafficLaneData {
        int roadId = -1, laneId = -1;
        engine::Handle<engine::Transform> startLane, endLane;
        engine::Handle<LaneBezierHandler> bezier;
        // On an intersection road: enter only while no lane of the road that waits is occupied...
        bool waitForClearIntersection = false;
        // ...or ignore occupancy entirely (and be ignored by the other lanes).
        bool dontWaitForThisLane = false;
        int jointLaneCount = 0;  // 0 = a dead end
        std::vector<JointLaneData> jointLanes;
        int startOverlappingLaneCount = 0;
        std::vector<JointLaneData> startOverlappingLanes;
        int endOverlappingLaneCount = 0;
        std::vector<JointLaneData> endOverlappingLanes;
        int totalActiveAiVehicles = 0;                    // always activeAiVehicles.size()
        std::vector<AIVehicleLaneData> activeAiVehicles;  // in the order the vehicles joined
    };

    struct TrafficRoadData {
        engine::Handle<engine::GameObject> roadObj;
        int roadId = -1;
        int intersectionId = -1;  // >= 0 marks an intersection road
        bool roadClosed = false;
        int laneCount = 0;
        std::vector<TrafficLaneData> lanes;
    };

    // One per map; the index is the map id.
    struct MapTrafficData {
        int roadCount = 0;
        std::vector<TrafficRoadData> roadData;  // index = road id
    };

    // One pooled impact-spark effect.
    struct SparkData {
        engine::Handle<engine::GameObject> obj;
        engine::Handle<engine::ParticleSystem> particle;

        // The particle system is stopped when the record is made.
        SparkData(engine::GameObject* obj, engine::ParticleSystem* particle);
    };

    TrafficLaneManagerData() { receivesFrameCallbacks_ = false; }
};
