// The traffic of the active map: a pool of AI vehicles spawned on the baked road network, moved along
// their lanes as kinematic bodies, slowed for intersections and for whatever blocks the lane ahead,
// passed from lane to lane at lane ends and recycled to fresh spawn points when far from the player.
// Each vehicle gets a calculation mode (0 nearest .. 4 farthest) by its distance to the nearest
// monitored transform, which decides how much work it gets. A hit vehicle leaves its lane and drives
// itself (AICarHandler). The world wraps every mapSize units: distances are taken to the nearest copy
// of the player, lane vehicles are drawn at the copy of their lane nearest the player, and the wrap
// teleport carries the loose vehicles the player can see along with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/TraceKeys.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/RaycastHit.h"
#include "traffic/BlockageType.h"
#include "traffic/TrafficLaneManagerData.h"
#include "traffic/VehicleTrafficData.h"

namespace engine {
class AudioClip;
class AudioSource;
class Material;
}  // namespace engine

class TrafficLaneManagerRuntime : public engine::Component {
public:
    using BlockageType = ::BlockageType;
    using MapTrafficData = TrafficLaneManagerData::MapTrafficData;
    using TrafficLaneData = TrafficLaneManagerData::TrafficLaneData;
    using AIVehicleLaneData = TrafficLaneManagerData::AIVehicleLaneData;
    using JointLaneData = TrafficLaneManagerData::JointLaneData;
    using SparkData = TrafficLaneManagerData::SparkData;

    enum class ActionWhenHit { NothingIgnoreCollisions = 0, StopBecomePhysical = 1, FleeFromPlayer = 2 };
    enum class ActionWhenFar { RecycleInactive = 0, MoveInactiveUnderground = 1, DisableInactiveObject = 2 };
    enum class LineDebugType { None = 0, PathOnly = 1, PathAndEdge = 2, Full = 3 };

    static inline TrafficLaneManagerRuntime* Instance = nullptr;

    // ---- behaviour
    ActionWhenHit trafficActionWhenHit = ActionWhenHit::FleeFromPlayer;
    ActionWhenFar trafficActionWhenFar = ActionWhenFar::RecycleInactive;

    // ---- spacing and bands (the cached comparison values are distance x 100, against squared distances)
    float distanceBetweenVehicles = 10;
    float calcMode0Distance = 25;
    float calcMode1Distance = 100;
    float calcMode2Distance = 200;
    float recycleDistance = 500;
    float calcMode0DistanceSqr = 0, calcMode1DistanceSqr = 0, calcMode2DistanceSqr = 0,
          recycleDistanceSqr = 0;

    // ---- lane speeds, units per second
    float vehicleMaxSpeed = 20;
    float vehicleMinSpeed = 3;
    float vehicleAcceleration = 8;
    float vehicleDeceleration = 10;
    float intersectionSlowStartDistance = 30;
    float laneChangeSpeed = 1;

    // ---- spawning
    int maxVehiclesToSpawnOnSingleRoad = 5;
    float averagePlayerMass = 1000;
    int forceSpawnCopNumber = 5;
    int maxVehiclePoolSize = 50;
    float recycleIntervalSeconds = 10;
    int expectedMaxVehiclesInASingleLane = 10;
    int sparkPoolSize = 5;
    engine::Vector3 despawnVehiclePosition{0, -10000, 0};
    float laneWidth = 2;

    // ---- flags
    bool stopForOffRoadCars = true;
    bool shortRoadOptimization = false;
    bool onlyRaycastWhenActivated = false;
    bool neverRaycast = false;
    bool alwaysRaycastYPosition = false;
    bool logWhenPathGenerationFails = false;
    LineDebugType editorLineDebugMode = LineDebugType::None;
    bool debug = false;  // developer diagnostics in the log

    // ---- ray casts
    int lowSpecMaxRaycastsPerFrame = 5;
    int highSpecMaxRaycastsPerFrame = 10;
    engine::LayerMask roadLayer, playerLayer, aiLayer, obstacleLayer;

    // ---- flee-path tuning (AICarHandler)
    float moveIncrement = 10;
    float moveToOtherSideOfRoadIncrement = 5;
    int otherEdgeCheckAttempts = 10;
    float minAllowedDistanceForOtherEdge = 3;
    float distanceToCheckForAttachedRoads = 25;
    int totalAttachedRoadsChecks = 4;
    float midPointAlignment = 0.35f;
    int initialPosAngleChecks = 5;
    int pointsToGenerate = 500;
    int navigationAgentTypeIndex = 1;  // the agent type the road-only filter asks for
    engine::NavMesh::QueryFilter roadOnlyNavMeshQueryFilter;

    // ---- the world wrap: side of the square world (0 = no wrap)
    float mapSize = 0;

    // ---- content
    int mapCount = 0;
    std::vector<MapTrafficData> trafficData;  // index = map id
    // Index 0 is the police car. Each template builds an object carrying a VehicleRefData.
    std::vector<std::shared_ptr<const engine::Prefab>> vehicleTemplates;
    std::shared_ptr<const engine::Prefab> hitParticle;
    engine::Handle<engine::AudioSource> hitSource;
    std::shared_ptr<const engine::AudioClip> bigHitSound, smallHitSound;
    std::shared_ptr<engine::Material> burntMaterial;
    std::shared_ptr<const engine::Prefab> smokeParticlesTemplate, fireParticlesTemplate,
        explosionParticlesTemplate;
    std::vector<bool> driverIsMaleForename;
    std::vector<std::string> driverForenames, driverSurnames;

    // ---- state
    bool isInitialisationDone = false;
    bool isTrafficActive = false;
    bool isVehiclePoolReady = false;
    int vehicleTemplatesCount = 0;
    std::vector<VehicleTrafficData> vehicleObjects;  // index = vehicle id
    int vehicleObjectsCount = 0;
    int totalCopsSpawned = 0;
    int totalOffRoad = 0;
    int totalRecycled = 0;  // vehicles re-placed by recycling since start-up
    float timeSinceLastRecycle = 0;
    std::vector<SparkData> sparkPool;
    int activeSparkPoolId = 0;
    int cachedGraphicsTier = 0;
    int cachedActiveMap = -1;
    MapTrafficData* activeMapTrafficData = nullptr;
    std::vector<engine::Handle<engine::Transform>> trafficMonitoredTransforms;
    int cachedTrafficMonitoredTransformCount = 0;
    int calcMode0Count = 0, calcMode1Count = 0, calcMode2Count = 0, calcMode3Count = 0, calcMode4Count = 0;
    int raycastsThisFrame = 0;
    engine::Vector3 cachedZeroVector3;
    engine::Handle<engine::GameObject> trafficContainer;
    engine::RaycastHit groundHit;

    TrafficLaneManagerRuntime();

    // ---- map and activity
    void SetMap(int mapId);
    void SetActiveMap(int mapId);
    // Ignored until start-up has finished.
    void SetTrafficActive(bool wantActive);
    void UpdateCalcModeDistanceCache();

    // ---- monitored transforms (the player's vehicle)
    void ClearMonitoredTransforms();
    // A null transform is refused with a log line.
    void AddMonitoredTransform(engine::Transform* addTransform);
    // Removes every occurrence.
    void RemoveMonitoredTransform(const engine::Transform* removeTransform);

    // ---- queries
    std::vector<VehicleTrafficData>& GetVehicleData() { return vehicleObjects; }
    // The lane at an address of the active map (null outside it).
    TrafficLaneData* GetLane(const JointLaneData& laneData);
    BlockageType CheckBlockage(const TrafficLaneData& lane, float minProgress, int calculationMode,
                               float distanceMulti);
    BlockageType GetBlockageState(const TrafficLaneData& lane, float minProgress, float maxProgress) const;
    bool CanJoinLane(const TrafficLaneData& lane, const AIVehicleLaneData& vehicleLaneData, float dist,
                     bool isRoadChange);
    int GetRandomValidSpawnRoadId(bool allowCloseSpawns);
    // Fills and returns the runtime's own list (no allocation after the first call).
    const std::vector<int>& GetValidSpawnRoadIds(bool allowCloseSpawns);
    std::string GetRandomDriverName(bool& isMaleForename);

    // ---- effects and roads
    void DoSpark(engine::Vector3 pos);
    void ResetAllClosedRoads();
    // Road closing is not built: both raise std::logic_error.
    void CloseRoads(const std::vector<int>& roadIds);
    void CloseRoad(int roadId);

    // ---- the world wrap
    // The squared distance from pos to the nearest copy of `to` (the plain one without a wrap).
    float WrappedSqrDistance(engine::Vector3 pos, engine::Vector3 to) const;
    // pos moved by whole map sizes to the copy nearest the first monitored transform.
    engine::Vector3 NearestImageOfPlayer(engine::Vector3 pos) const;
    // The player was moved by `movement`: loose vehicles near the player follow it, with their paths.
    void SeamlessTeleport(engine::Vector3 movement);

    // A lane speed as a fraction of vehicleMaxSpeed (0 when the limit is 0).
    float FractionOfMaxSpeed(float laneSpeed) const {
        return vehicleMaxSpeed > 0 ? laneSpeed / vehicleMaxSpeed : 0;
    }

    // Pairs of lane vehicles closer than `distance` (where they are drawn), and lane vehicles more than
    // `depth` below the lane point they follow: both should never happen (the trace reports them).
    int CountOverlappingVehicles(float distance) const;
    int CountVehiclesBelowTheirLane(float depth);

    // Lane length as the runtime measures it (accuracy 10); never below a small positive value.
    static float LaneLength(const TrafficLaneData& lane);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Sequence StartupSequence();
    engine::Sequence SetInitialRoadCapacities();
    engine::Sequence CreateSparkPool();
    engine::Sequence SetupTrafficForMap(int mapId);
    engine::Sequence CreateVehiclePool();

    // One pool attempt; false when it was skipped.
    bool TrySpawnVehicle(int templateId, bool isPolice);
    // A random lane and progress on a spawn road that passes the spacing and distance checks.
    bool FindSpawnPoint(bool allowCloseSpawns, int& roadId, int& laneId, float& progress);
    void UpdateLaneVehicle(int vehicleId, float deltaTime);
    // Lane speed for one frame (steps before the lane end).
    void UpdateLaneSpeed(VehicleTrafficData& vehicle, TrafficLaneData& lane, AIVehicleLaneData& laneData,
                         float deltaTime);
    // At the lane end: moves on when every continuation can be joined; gives the lane speed kept.
    float TryJoinNextLane(VehicleTrafficData& vehicle, TrafficLaneData& lane, AIVehicleLaneData& laneData);
    void UpdateAICalculationMode(AIVehicleLaneData& laneData, TrafficLaneData& curLane, engine::Vector3 pos);
    void ApplyCalculationMode(VehicleTrafficData& vehicle, AIVehicleLaneData& laneData, TrafficLaneData& lane,
                              int mode);
    void SetVehiclePhysical(VehicleTrafficData& vehicle, bool engineAudio);
    void SetVehicleKinematic(VehicleTrafficData& vehicle, TrafficLaneData& lane, AIVehicleLaneData& laneData);
    void ParkVehicle(VehicleTrafficData& vehicle);
    void PutVehicleBackOnRoad(VehicleTrafficData& vehicle);
    void UpdateWantedVehicleAlignment(VehicleTrafficData& curVehicleData, TrafficLaneData& curLane,
                                      AIVehicleLaneData& curVehicleLaneData, engine::Vector3 wantedVehiclePos,
                                      float deltaTime, bool forceRaycast);
    engine::Vector3 GetRaycastedRoadPosition(engine::Vector3 position, int calculationMode);
    void RecycleTrafficVehicles();
    // Lane bookkeeping: the record's vehicle is added at the end / removed (those behind move up).
    void AddToLane(TrafficLaneData& lane, const AIVehicleLaneData& laneData, VehicleTrafficData& vehicle);
    void RemoveFromLane(VehicleTrafficData& vehicle);
    TrafficLaneData* LaneOf(const VehicleTrafficData& vehicle);
    // The vehicle's record on its lane; null while it is unplaced.
    AIVehicleLaneData* FindLaneRecord(const VehicleTrafficData& vehicle);
    bool LeadsIntoIntersection(const TrafficLaneData& lane);
    bool RoadHoldsVehicles(const TrafficLaneManagerData::TrafficRoadData& road, bool onlyWaitingLanes,
                           bool skipDontWaitLanes) const;
    bool AnyLaneOccupied(const std::vector<JointLaneData>& lanes);
    int& ModeCounter(int mode);
    int RaycastBudget() const;
    // The smallest wrapped squared distance to a monitored transform (infinity without one).
    float NearestMonitoredSqrDistance(engine::Vector3 pos) const;
    bool IsNearAnyMonitored(engine::Vector3 pos, float bandSqr) const;
    // The planar offset that moves a point to the copy nearest `to`.
    engine::Vector3 WrapOffset(engine::Vector3 pos, engine::Vector3 to) const;

    void WriteTrace(engine::TraceLine& line);

    std::vector<int> validSpawnRoads_;
    engine::TraceKeys::Registration traceKey_;
    bool isBuildingVehiclePool_ = false;
};
