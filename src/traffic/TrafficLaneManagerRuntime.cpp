/*
 * Runs the traffic of the active map: it fills a pool of vehicles, drives them along lane curves
 * and moves distant ones to new places. Start launches the start-up sequence, SetMap waits for it,
 * and the first map switch builds the pool. Update then picks a distance band for each placed
 * vehicle, advances it, checks for blockage, sets its speed and hands it to a next lane at the
 * end. A vehicle's road, lane and index must agree with the lane's list, which AddToLane and
 * RemoveFromLane maintain. The band counters must follow the bands stored in the lane records.
 */
#include "traffic/TrafficLaneManagerRuntime.h"

#include <cmath>
#include <stdexcept>

#include "app/TraceOrder.h"
#include "core/ManagerInstance.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/TraceLine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "traffic/AICarHandler.h"
#include "traffic/LaneBezierHandler.h"
#include "traffic/VehicleRefData.h"

using engine::Vector3;
using engine::Mathf::Clamp01;

namespace {

constexpr int LaneLengthAccuracy = 10;
constexpr float ShortestLane = 1e-3f;  // a lane of length 0 still divides safely

// A direction flattened onto the ground; zero when it has no length there.
Vector3 Planar(Vector3 direction) {
    // The length test keeps a near-vertical direction from being normalised into noise. With a
    // zero result the dot products in CheckBlockage are 0, so a player counts as neither ahead nor
    // behind.
    const Vector3 flat{direction.x, 0, direction.z};
    return flat.magnitude() < 1e-5f ? Vector3::zero : flat.normalized();
}
// A quarter turn about the vertical axis that keeps the length: forward (0, 0, 1) gives right (1,
// 0, 0).
Vector3 RightOf(Vector3 planarForward) {
    return {planarForward.z, 0, -planarForward.x};
}

}  // namespace

// Fills the thresholds from the default distances, so they agree even if no settings are loaded.
TrafficLaneManagerRuntime::TrafficLaneManagerRuntime() {
    UpdateCalcModeDistanceCache();
}

// ---- lifecycle ---------------------------------------------------------------------------------

void TrafficLaneManagerRuntime::Awake() {
    core::ClaimInstance(Instance, this);
    roadOnlyNavMeshQueryFilter.areaMask = engine::NavMesh::AllAreas;
    roadOnlyNavMeshQueryFilter.agentTypeID =
        engine::NavMesh::GetSettingsByIndex(navigationAgentTypeIndex).agentTypeID;
    cachedGraphicsTier = engine::Application::graphicsTier();
    // SetActiveMap and CreateVehiclePool test against these two counts and not against the lists,
    // so the lists must be filled before this point or the counts refreshed after a change.
    vehicleTemplatesCount = static_cast<int>(vehicleTemplates.size());
    mapCount = static_cast<int>(trafficData.size());
    // The distances may have been changed directly since construction, so the thresholds are
    // derived again.
    UpdateCalcModeDistanceCache();
    // Just the component that holds Instance registers a trace writer, so a second one adds no
    // duplicate entry.
    if (Instance == this)
        traceKey_ = engine::TraceKeys::Add("traffic", app::TraceOrder::Traffic,
                                           [this](engine::TraceLine& line) { WriteTrace(line); });
}

// Looks up the agent type again if Awake got a negative id, then launches the start-up sequence.
// An id that Awake already found is kept.
void TrafficLaneManagerRuntime::Start() {
    // The agent types are registered by the maps, which are built after the managers.
    if (roadOnlyNavMeshQueryFilter.agentTypeID < 0) {
        roadOnlyNavMeshQueryFilter.agentTypeID =
            engine::NavMesh::GetSettingsByIndex(navigationAgentTypeIndex).agentTypeID;
    }
    StartSequence(StartupSequence());
}

void TrafficLaneManagerRuntime::OnDestroy() {
    // The trace callback holds `this`, so it must be dropped before the object goes away.
    traceKey_.Reset();
    core::ReleaseInstance(Instance, this);
}

void TrafficLaneManagerRuntime::WriteTrace(engine::TraceLine& line) {
    line.BeginObject();
    line.Key("pool").Int(vehicleObjectsCount);
    line.Key("modes").BeginArray();
    // The array index is the band number: the first entry counts the nearest vehicles, the fifth
    // the farthest, including those waiting for a place after a map switch.
    for (int mode = 0; mode <= 4; ++mode) line.Int(ModeCounter(mode));
    line.EndArray();
    line.Key("ready").Bool(isVehiclePoolReady);
    line.Key("active").Bool(isTrafficActive);
    line.Key("cops").Int(totalCopsSpawned);
    line.Key("off_road").Int(totalOffRoad);
    line.Key("recycled").Int(totalRecycled);
    line.Key("overlapping").Int(CountOverlappingVehicles(1.5f));
    line.Key("below_lane").Int(CountVehiclesBelowTheirLane(1));
    line.EndObject();
}

// Counts pairs, not vehicles: three vehicles on the same spot give 3. The cost grows with the
// square of the pool size. Vehicles without a lane or off the road are left out.
int TrafficLaneManagerRuntime::CountOverlappingVehicles(float distance) const {
    int pairs = 0;
    for (size_t a = 0; a < vehicleObjects.size(); ++a) {
        const VehicleTrafficData& first = vehicleObjects[a];
        if (first.activeLaneId < 0 || !first.isOnRoad || !first.vehicleObj) continue;
        // Starting after `a` visits each pair once and keeps a vehicle from being paired with
        // itself.
        for (size_t b = a + 1; b < vehicleObjects.size(); ++b) {
            const VehicleTrafficData& second = vehicleObjects[b];
            if (second.activeLaneId < 0 || !second.isOnRoad || !second.vehicleObj) continue;
            const Vector3 delta =
                first.vehicleObj->transform().position() - second.vehicleObj->transform().position();
            if (delta.sqrMagnitude() < distance * distance) ++pairs;
        }
    }
    return pairs;
}

// Compares a vehicle's height with the lane curve at its own progress. Off-road and fleeing
// vehicles are skipped because the lane no longer sets their position. With depth 1 and the lane
// at height 5, a vehicle at 3.9 counts and one at exactly 4 does not.
int TrafficLaneManagerRuntime::CountVehiclesBelowTheirLane(float depth) {
    int below = 0;
    for (const VehicleTrafficData& vehicle : vehicleObjects) {
        const AIVehicleLaneData* record = FindLaneRecord(vehicle);
        if (!record || !vehicle.vehicleObj || !vehicle.isOnRoad || vehicle.isFleeingFromPlayer) continue;
        const float laneY = LaneOf(vehicle)->bezier->GetPosition(record->vehicleProgress, true).y;
        if (vehicle.vehicleObj->transform().position().y < laneY - depth) ++below;
    }
    return below;
}

// Each threshold is the setting times 100, not its square, and is compared with squared distances.
// A setting of 100 gives 10000, a reach of 100 units; a setting of 25 gives 2500, a reach of 50.
// Call this after changing one of the four distances.
void TrafficLaneManagerRuntime::UpdateCalcModeDistanceCache() {
    calcMode0DistanceSqr = calcMode0Distance * 100;
    calcMode1DistanceSqr = calcMode1Distance * 100;
    calcMode2DistanceSqr = calcMode2Distance * 100;
    recycleDistanceSqr = recycleDistance * 100;
}

// Prepares the container, the lane lists and the sparks over several frames. The two flags are set
// last because Update, DoSpark and SetupTrafficForMap take them as the sign that the preparation
// is complete.
engine::Sequence TrafficLaneManagerRuntime::StartupSequence() {
    engine::GameObject* container = engine::GameObject::Create("Traffic Container");
    // The container must outlive scene changes, because the pooled vehicles are created as its
    // children.
    engine::SceneManager::DontDestroyOnLoad(*container);
    trafficContainer = container;
    co_await engine::NextFrame();
    co_await SetInitialRoadCapacities();
    co_await engine::NextFrame();
    co_await CreateSparkPool();
    isInitialisationDone = true;
    isTrafficActive = true;
    if (debug) engine::Log::Info("Traffic: start-up done ({} maps).", mapCount);
}

// Reserves room in the lane lists up front, so vehicles joining a lane rarely cause a reallocation
// during play.
engine::Sequence TrafficLaneManagerRuntime::SetInitialRoadCapacities() {
    for (MapTrafficData& map : trafficData) {
        for (auto& road : map.roadData) {
            for (TrafficLaneData& lane : road.lanes)
                lane.activeAiVehicles.reserve(static_cast<size_t>(expectedMaxVehiclesInASingleLane));
            // Spreads the work over frames: a pause follows each road whose id is a multiple of
            // 30, and another follows each map. A map with road ids 0 to 60 pauses after 0, 30 and
            // 60 and once at its end.
            if (road.roadId % 30 == 0) co_await engine::NextFrame();
        }
        co_await engine::NextFrame();
    }
}

// Creates one inactive effect per frame to avoid a hitch. Without a hitParticle the pool stays
// empty, and DoSpark then returns at once.
engine::Sequence TrafficLaneManagerRuntime::CreateSparkPool() {
    if (!hitParticle) co_return;
    for (int i = 0; i < sparkPoolSize; ++i) {
        engine::GameObject* spark =
            engine::Instantiate(*hitParticle, Vector3::zero, engine::Quaternion::identity);
        engine::SceneManager::DontDestroyOnLoad(*spark);
        spark->SetActive(false);
        sparkPool.emplace_back(spark, spark->GetComponent<engine::ParticleSystem>());
        co_await engine::NextFrame();
    }
}

// ---- map and activity --------------------------------------------------------------------------

void TrafficLaneManagerRuntime::SetMap(int mapId) {
    // Returns immediately; the switch happens once start-up is done. A map id out of range is
    // therefore reported at that time and not to the caller.
    StartSequence(SetupTrafficForMap(mapId));
}

engine::Sequence TrafficLaneManagerRuntime::SetupTrafficForMap(int mapId) {
    while (!isInitialisationDone) co_await engine::NextFrame();
    SetActiveMap(mapId);
}

// Makes a map current, reopens its roads, and either starts the pool or detaches the existing
// vehicles so that recycling can place them again. An id out of range leaves the current map in
// force.
void TrafficLaneManagerRuntime::SetActiveMap(int mapId) {
    if (mapId < 0 || mapId >= mapCount) {
        engine::Log::Warning("Could not switch to map {}! Only {} maps are setup!", mapId, mapCount);
        return;
    }
    cachedActiveMap = mapId;
    // This points into trafficData, so that list must not be resized while a map is active.
    activeMapTrafficData = &trafficData[static_cast<size_t>(mapId)];
    ResetAllClosedRoads();
    if (vehicleObjectsCount == 0) {
        // A second map switch before the first vehicle exists must not build a second pool.
        if (!isBuildingVehiclePool_) StartSequence(CreateVehiclePool());
        return;
    }
    for (VehicleTrafficData& vehicle : vehicleObjects) {
        // An unplaced vehicle counts as far until recycling places it again.
        if (const AIVehicleLaneData* record = FindLaneRecord(vehicle)) {
            if (record->calculationMode >= 0 && record->calculationMode <= 4) {
                --ModeCounter(record->calculationMode);
                ++calcMode4Count;
            }
        }
        // Without an address the vehicle has no lane record, so UpdateLaneVehicle passes over it
        // until RecycleTrafficVehicles finds it a lane.
        vehicle.canBeRecycled = true;
        vehicle.activeRoadId = vehicle.activeLaneId = vehicle.activeIdInLane = -1;
    }
    // The lists of every map are emptied, because the vehicles' addresses were just reset and a
    // leftover record would block a lane with a vehicle that is not there. clear() keeps the
    // reserved capacity.
    for (MapTrafficData& map : trafficData) {
        for (auto& road : map.roadData) {
            for (TrafficLaneData& lane : road.lanes) {
                lane.activeAiVehicles.clear();
                lane.totalActiveAiVehicles = 0;
            }
        }
    }
    // Place the pool on the new map at the next frame instead of a whole interval later.
    timeSinceLastRecycle = recycleIntervalSeconds;
}

// Has no effect before start-up is done. While traffic is inactive Update and FixedUpdate return
// early, so lane records and band counters stay frozen until it resumes.
void TrafficLaneManagerRuntime::SetTrafficActive(bool wantActive) {
    if (!isInitialisationDone) return;
    isTrafficActive = wantActive;
    for (VehicleTrafficData& vehicle : vehicleObjects) {
        vehicle.canBeRecycled = wantActive;
        if (vehicle.vehicleObj) vehicle.vehicleObj->SetActive(wantActive);
    }
}

// ---- monitored transforms ----------------------------------------------------------------------

void TrafficLaneManagerRuntime::ClearMonitoredTransforms() {
    trafficMonitoredTransforms.clear();
    cachedTrafficMonitoredTransformCount = 0;
}

// Appends without looking for duplicates, so a transform added twice is held twice. Order matters:
// NearestImageOfPlayer and GetValidSpawnRoadIds use the first entry as the player.
void TrafficLaneManagerRuntime::AddMonitoredTransform(engine::Transform* addTransform) {
    if (!addTransform) {
        engine::Log::Warning("Failed to add null transform to traffic monitored transforms!");
        return;
    }
    trafficMonitoredTransforms.emplace_back(addTransform);
    cachedTrafficMonitoredTransformCount = static_cast<int>(trafficMonitoredTransforms.size());
}

void TrafficLaneManagerRuntime::RemoveMonitoredTransform(const engine::Transform* removeTransform) {
    // Walks backwards so that an erase doesn't shift entries still to be visited. Duplicates of
    // the transform are removed as well.
    for (size_t i = trafficMonitoredTransforms.size(); i-- > 0;) {
        if (trafficMonitoredTransforms[i].get() == removeTransform)
            trafficMonitoredTransforms.erase(trafficMonitoredTransforms.begin() + static_cast<long>(i));
    }
    cachedTrafficMonitoredTransformCount = static_cast<int>(trafficMonitoredTransforms.size());
}

// ---- the vehicle pool --------------------------------------------------------------------------

engine::Sequence TrafficLaneManagerRuntime::CreateVehiclePool() {
    // Set before the first pause, so a map switch that arrives while the pool is still empty
    // doesn't start a second build.
    isBuildingVehiclePool_ = true;
    // AICarHandler keeps a pointer to its record: the list never grows past this.
    vehicleObjects.reserve(static_cast<size_t>(maxVehiclePoolSize));
    // Makes a fixed number of attempts, one per frame. A failed attempt is not repeated, so the
    // pool can end up smaller than maxVehiclePoolSize.
    for (int attempt = 0; attempt < maxVehiclePoolSize; ++attempt) {
        int templateId = 0;
        // The first forceSpawnCopNumber attempts use template 0 and spawn as police. The counter
        // rises per attempt, whether or not the spawn succeeds.
        const bool isPolice = totalCopsSpawned < forceSpawnCopNumber;
        if (isPolice) {
            ++totalCopsSpawned;
        } else if (vehicleTemplatesCount > 1) {
            // Template 0 is kept for police when there are others to choose from. The upper bound
            // is exclusive: with 4 templates this draws 1, 2 or 3. With a single template,
            // ordinary vehicles use 0 too.
            templateId = engine::Random::Range(1, vehicleTemplatesCount);
        }
        // With an empty template list no index passes this test, so the sequence ends with an
        // empty pool.
        if (templateId < vehicleTemplatesCount) TrySpawnVehicle(templateId, isPolice);
        co_await engine::NextFrame();
    }
    co_await engine::NextFrame();
    isVehiclePoolReady = true;
    isBuildingVehiclePool_ = false;
    if (debug) engine::Log::Info("Traffic: pool ready with {} vehicles.", vehicleObjectsCount);
}

// Draws one random road, lane and progress and reports whether a vehicle fits there. It does not
// retry: callers try again with a later vehicle or at the next recycling. The output values are
// meaningful only when it returns true.
bool TrafficLaneManagerRuntime::FindSpawnPoint(bool allowCloseSpawns, int& roadId, int& laneId,
                                               float& progress) {
    roadId = GetRandomValidSpawnRoadId(allowCloseSpawns);
    if (roadId < 0) return false;
    auto& road = activeMapTrafficData->roadData[static_cast<size_t>(roadId)];
    if (road.intersectionId >= 0 || road.roadClosed || road.lanes.empty()) return false;
    laneId = engine::Random::Range(0, static_cast<int>(road.lanes.size()));
    progress = engine::Random::Value();
    TrafficLaneData& lane = road.lanes[static_cast<size_t>(laneId)];
    const float spacing = distanceBetweenVehicles / LaneLength(lane);
    // Starting one spacing back and looking two spacings ahead covers one spacing on both sides.
    // With a spacing of 0.1 and progress 0.5 the window is 0.4 to 0.6. The comparison relies on
    // the enum's order: values below PlayerBehind refuse the place.
    if (CheckBlockage(lane, progress - spacing, 0, 2) < BlockageType::PlayerBehind) return false;
    // This applies even when close spawns are allowed; that flag only relaxes the choice of road.
    return !IsNearAnyMonitored(lane.bezier->GetPosition(progress, true), calcMode1DistanceSqr);
}

// Creates a vehicle, its pool record and its lane record, in that order. It returns false without
// touching the pool when no place is found or the template lacks its references.
bool TrafficLaneManagerRuntime::TrySpawnVehicle(int templateId, bool isPolice) {
    if (!activeMapTrafficData) return false;
    int roadId = -1, laneId = -1;
    float progress = 0;
    if (!FindSpawnPoint(true, roadId, laneId, progress)) return false;
    TrafficLaneData& lane =
        activeMapTrafficData->roadData[static_cast<size_t>(roadId)].lanes[static_cast<size_t>(laneId)];
    const Vector3 at = lane.bezier->GetPosition(progress, true);
    // The object appears at the copy of the lane position nearest the player, while wantedPosition
    // below keeps the unwrapped lane position that distance checks start from.
    engine::GameObject* object = engine::Instantiate(
        *vehicleTemplates[static_cast<size_t>(templateId)], NearestImageOfPlayer(at),
        lane.bezier->GetDirection(progress), trafficContainer ? &trafficContainer->transform() : nullptr);
    const VehicleRefData* refs = object->GetComponent<VehicleRefData>();
    // Checked before anything is recorded, so a failure has just the new object to destroy.
    if (!refs || !refs->Rigidbody || !refs->CarHandlerScript) {
        engine::Log::Error("Traffic: vehicle template {} has no VehicleRefData with a body and a driver.",
                           templateId);
        engine::Destroy(object);
        return false;
    }
    // The id is the index the record is about to get in vehicleObjects. Lane records find their
    // vehicle through it, so pool entries must not be reordered or removed.
    const int vehicleId = vehicleObjectsCount;
    vehicleObjects.emplace_back(object, refs->Wheels, refs->HornAudio, refs->Rigidbody,
                                refs->CarHandlerScript);
    ++vehicleObjectsCount;
    VehicleTrafficData& vehicle = vehicleObjects.back();
    vehicle.wantedPosition = at;
    vehicle.wantedRotation = lane.bezier->GetDirection(progress);
    // Spawned in the temporary mode 5, which no counter holds, so its first band is always applied.
    AddToLane(lane, AIVehicleLaneData(vehicleId, progress, vehicleMaxSpeed, 5), vehicle);
    engine::Rigidbody& body = *vehicle.vehicleRigidbody;
    // Collisions stay off until a near band turns them on, so a new vehicle can't strike anything
    // before its state is set.
    body.SetDetectCollisions(false);
    // Scales the template's mass by the player setting: with averagePlayerMass at 3000 a body of
    // 1500 becomes 750.
    body.SetMass(body.mass() * averagePlayerMass / 6000);
    vehicle.carHandler->Setup(&body, &vehicle, isPolice);
    // Must follow AddToLane and Setup: it needs the new record at the end of the list and a driver
    // to apply the band to.
    UpdateAICalculationMode(lane.activeAiVehicles.back(), lane, at);
    return true;
}

// ---- each frame --------------------------------------------------------------------------------

void TrafficLaneManagerRuntime::Update() {
    // The ray-cast budget is per frame.
    raycastsThisFrame = 0;
    if (!isInitialisationDone || !isTrafficActive || !isVehiclePoolReady || !activeMapTrafficData) return;
    const float deltaTime = engine::Time::deltaTime();
    // Runs before recycling so that bands and counters reflect this frame's positions.
    for (int id = 0; id < vehicleObjectsCount; ++id) UpdateLaneVehicle(id, deltaTime);
    // The timer advances only while some vehicle is in band 3 or 4, as nearer ones give recycling
    // nothing to do.
    if (calcMode3Count > 0 || calcMode4Count > 0) {
        timeSinceLastRecycle += deltaTime;
        if (timeSinceLastRecycle >= recycleIntervalSeconds) {
            RecycleTrafficVehicles();
            timeSinceLastRecycle = 0;
        }
    }
    // Vehicles were moved through their transforms, so physics is synchronised once after the
    // whole pool instead of once per vehicle.
    engine::Physics::SyncTransforms();
}

// Steps the drivers of vehicles that have left the road or are fleeing. Those following a lane are
// placed by Update and need no physics step here.
void TrafficLaneManagerRuntime::FixedUpdate() {
    if (!isInitialisationDone || !isTrafficActive || !isVehiclePoolReady) return;
    for (VehicleTrafficData& vehicle : vehicleObjects) {
        if ((!vehicle.isOnRoad || vehicle.isFleeingFromPlayer) && vehicle.carHandler)
            vehicle.carHandler->TrafficAIFixedUpdate();
    }
}

// Advances one vehicle for the frame. On its lane it goes through band, progress, placement,
// blockage, speed and possibly a change of lane; off its lane it gets a band update alone. A
// vehicle without a lane record is skipped.
void TrafficLaneManagerRuntime::UpdateLaneVehicle(int vehicleId, float deltaTime) {
    VehicleTrafficData& vehicle = vehicleObjects[static_cast<size_t>(vehicleId)];
    AIVehicleLaneData* record = FindLaneRecord(vehicle);
    if (!record) return;
    TrafficLaneData& lane = *LaneOf(vehicle);
    float laneSpeed = record->vehicleSpeed;
    if (!vehicle.isOnRoad || vehicle.isFleeingFromPlayer) {
        // Physics moves this vehicle, so its distance is measured from the body: wantedPosition is
        // no longer advanced here.
        UpdateAICalculationMode(*record, lane, vehicle.vehicleRigidbody->position());
    } else {
        UpdateAICalculationMode(*record, lane, vehicle.wantedPosition);
        const float length = LaneLength(lane);
        // Progress is a fraction of the lane, so the distance covered is divided by the length: at
        // speed 20, 0.02 s on a lane of 100 adds 0.004.
        record->vehicleProgress += record->vehicleSpeed * deltaTime / length;
        vehicle.wantedRotation = lane.bezier->GetDirection(record->vehicleProgress);
        vehicle.wantedPosition = lane.bezier->GetPosition(record->vehicleProgress, true);
        if (alwaysRaycastYPosition)
            vehicle.wantedPosition =
                GetRaycastedRoadPosition(vehicle.wantedPosition, record->calculationMode);
        engine::Transform& body = vehicle.vehicleObj->transform();
        // The wrap and the lane-change offset go into a separate value. Writing them to
        // wantedPosition would carry them into the next distance check.
        Vector3 placed = NearestImageOfPlayer(vehicle.wantedPosition);
        if (vehicle.isChangingLane) placed += vehicle.laneChangePositionOffset;
        // Turns part of the way per frame, which smooths the bends between curve samples: at 0.02
        // s the factor is 0.3, so 30% of the remaining turn is made.
        body.SetPositionAndRotation(
            placed, engine::Quaternion::Slerp(body.rotation(), vehicle.wantedRotation, 15 * deltaTime));

        // The search starts just past this vehicle's own progress, so it doesn't find itself. The
        // result also goes into the lane record, where GetBlockageState reads it for the vehicles
        // behind.
        vehicle.activeBlockage = record->lastBlockageReason =
            CheckBlockage(lane, record->vehicleProgress, record->calculationMode, 1);
        vehicle.isBeingPulledOver = false;
        const float speedBefore = record->vehicleSpeed;
        // Speed is adjusted up to the end of the lane; from there on the vehicle either moves over
        // or waits.
        if (record->vehicleProgress < 1) {
            UpdateLaneSpeed(vehicle, lane, *record, deltaTime);
            laneSpeed = record->vehicleSpeed;
        } else {
            laneSpeed = TryJoinNextLane(vehicle, lane, *record);
            // Joining erases the old record and adds a new one, so the earlier pointer must not be
            // used again.
            record = FindLaneRecord(vehicle);
        }
        if (record && record->calculationMode <= 1 && vehicle.carHandler) {
            // The front wheels point where the lane goes a car length ahead.
            const TrafficLaneData& now = *LaneOf(vehicle);
            const float ahead = record->vehicleProgress + 5 / LaneLength(now);
            const float steer = engine::Mathf::DeltaAngle(body.eulerAngles().y,
                                                          now.bezier->GetDirection(ahead).eulerAngles().y);
            vehicle.carHandler->AnimateOnLane(laneSpeed, steer, laneSpeed < speedBefore || laneSpeed <= 0);
        }
    }
    // Engine sound and the driver's frame update are limited to the nearest band. The speed
    // fraction is clamped, since a vehicle may exceed vehicleMaxSpeed.
    if (record && record->calculationMode == 0 && vehicle.carHandler) {
        vehicle.carHandler->UpdateEngineAudio(Clamp01(FractionOfMaxSpeed(laneSpeed)));
        vehicle.carHandler->TrafficAIUpdate();
    }
}

// Settles a target speed, then moves the actual speed towards it. Later rules override earlier
// ones: driver type, then an intersection ahead, then a blockage, which sets the target to 0.
void TrafficLaneManagerRuntime::UpdateLaneSpeed(VehicleTrafficData& vehicle, TrafficLaneData& lane,
                                                AIVehicleLaneData& laneData, float deltaTime) {
    const bool isPolice = vehicle.carHandler && vehicle.carHandler->isPoliceVehicle;
    float target = vehicleMaxSpeed;
    // The extra speed is drawn anew on each call, so the target of these drivers wavers between
    // the maximum and 15 above it.
    if (!isPolice && (vehicle.driverType == 3 || vehicle.driverType == 13))
        target += engine::Random::Range(0.0f, 15.0f);
    if (laneData.cachedIsJointLaneIntersection) {
        const float remaining = (1 - laneData.vehicleProgress) * LaneLength(lane);
        const float span = 5 - intersectionSlowStartDistance;
        // Goes from 0 at the slow-down distance to 1 at 5 units before the end. With
        // intersectionSlowStartDistance 25 the span is -20: 25 units left gives 0, 15 gives 0.5
        // and 5 gives 1. A setting of exactly 5 would divide by zero, so it means no slowdown.
        const float slowdown = span == 0 ? 0 : Clamp01((remaining - intersectionSlowStartDistance) / span);
        target = engine::Mathf::Lerp(vehicleMaxSpeed, vehicleMinSpeed, slowdown);
    }
    // Something in front stops the vehicle at once instead of braking it. A player behind is not a
    // reason to stop.
    if (vehicle.activeBlockage == BlockageType::Player || vehicle.activeBlockage == BlockageType::Ai) {
        laneData.vehicleSpeed = 0;
        target = 0;
        // The horn timer runs only while the vehicle is blocked. A new lane record starts at 0, so
        // the horn sounds on the first blocked frame and then after 1 to 10 seconds.
        laneData.timeUntilHornCanBeUsedAgain -= deltaTime;
        if (laneData.timeUntilHornCanBeUsedAgain <= 0) {
            laneData.timeUntilHornCanBeUsedAgain = engine::Random::Range(1.0f, 10.0f);
            const float pitch = engine::Random::Range(0.9f, 1.1f);
            if (engine::AudioSource* horn = vehicle.hornAudio.get()) {
                horn->pitch = pitch;
                horn->Play();
            }
        }
    }
    if (vehicle.isChangingLane) {
        // The offset shrinks from its initial value to zero as the change proceeds, which slides
        // the vehicle sideways onto its new lane.
        vehicle.laneChangePositionOffset = Vector3::Lerp(vehicle.laneChangeInitialPositionOffset,
                                                         Vector3::zero, Clamp01(vehicle.laneChangeProgress));
        if (vehicle.laneChangeProgress >= 1) {
            vehicle.isChangingLane = false;
        } else if (target > 0) {
            // Sideways progress scales with speed, so a slow vehicle changes lane slowly and a
            // stopped one doesn't slide. With laneChangeSpeed 0.5, half the target speed and 0.02
            // s it gains 0.005. The test for a positive target also prevents a division by zero.
            vehicle.laneChangeProgress =
                engine::Mathf::Min(1.0f, vehicle.laneChangeProgress +
                                             deltaTime * laneChangeSpeed * (laneData.vehicleSpeed / target));
        }
    }
    // The random margin of 2 either way makes speeds hover around the target. With a target of 30
    // and a multiplier of 1 a vehicle at 27 speeds up and one at 33 slows down. Braking stops at
    // 0.
    if (target > 0 &&
        laneData.vehicleSpeed <= target * vehicle.overspeedMultiplier + engine::Random::Range(-2.0f, 2.0f)) {
        laneData.vehicleSpeed += vehicleAcceleration * deltaTime;
    } else {
        laneData.vehicleSpeed =
            engine::Mathf::Max(0.0f, laneData.vehicleSpeed - vehicleDeceleration * deltaTime);
    }
}

// Moves the vehicle to a random continuation of its lane and returns its speed, or 0 if it has to
// wait. After a successful move laneData refers to an erased record and must not be used.
float TrafficLaneManagerRuntime::TryJoinNextLane(VehicleTrafficData& vehicle, TrafficLaneData& lane,
                                                 AIVehicleLaneData& laneData) {
    // Holds the vehicle at the end of the lane, so waiting over many frames can't push it past the
    // curve.
    laneData.vehicleProgress = 1;
    // A dead end has no continuation and so counts as not free: the vehicle stands there with
    // speed 0.
    bool everyLaneFree = lane.jointLaneCount > 0;
    for (const JointLaneData& joint : lane.jointLanes) {
        const TrafficLaneData* next = GetLane(joint);
        // Each continuation must be free, not just the one taken, because the choice is made after
        // this loop. An address that doesn't resolve also makes the vehicle wait.
        if (!next || !CanJoinLane(*next, laneData, distanceBetweenVehicles / LaneLength(*next), true)) {
            everyLaneFree = false;
            break;
        }
    }
    if (!everyLaneFree) {
        laneData.vehicleSpeed = 0;
        return 0;
    }
    // jointLaneCount must equal the size of jointLanes, as it bounds the index here.
    const JointLaneData chosen =
        lane.jointLanes[static_cast<size_t>(engine::Random::Range(0, lane.jointLaneCount))];
    // Copied before the removal, which destroys the record laneData refers to. The band is carried
    // over, so the counters need no change; progress, horn timer and blockage start afresh.
    const AIVehicleLaneData moved(laneData.vehicleId, 0, laneData.vehicleSpeed, laneData.calculationMode);
    RemoveFromLane(vehicle);
    AddToLane(*GetLane(chosen), moved, vehicle);
    return moved.vehicleSpeed;
}

// ---- calculation modes -------------------------------------------------------------------------

void TrafficLaneManagerRuntime::UpdateAICalculationMode(AIVehicleLaneData& laneData, TrafficLaneData& curLane,
                                                        Vector3 pos) {
    // Without monitored transforms there is no distance to judge by, so the vehicle keeps its
    // band.
    if (cachedTrafficMonitoredTransformCount == 0) return;
    VehicleTrafficData& vehicle = vehicleObjects[static_cast<size_t>(laneData.vehicleId)];
    const float distanceSqr = NearestMonitoredSqrDistance(pos);
    int mode = 0;
    if (!vehicle.isFleeingFromPlayer) {
        // Tested from far to near, so the thresholds must grow from band to band. With squared
        // thresholds of 2500 and 10000 for bands 0 and 1, a squared distance of 3600 gives band 1.
        // A fleeing vehicle stays in band 0 at any distance.
        if (distanceSqr >= recycleDistanceSqr)
            mode = 4;
        else if (distanceSqr >= calcMode2DistanceSqr)
            mode = 3;
        else if (distanceSqr >= calcMode1DistanceSqr)
            mode = 2;
        else if (distanceSqr >= calcMode0DistanceSqr)
            mode = 1;
    }
    // The band's physics state is applied on a change alone; within the same band just the
    // alignment is refreshed.
    if (mode == laneData.calculationMode) {
        UpdateWantedVehicleAlignment(vehicle, curLane, laneData, pos, engine::Time::deltaTime(), false);
        vehicle.speedPercent = laneData.vehicleSpeed;
        return;
    }
    // Band 5 of a freshly placed vehicle is in no counter, so nothing is subtracted for it.
    // Subtracting would take one from the band 4 counter, which ModeCounter returns for other
    // values.
    if (laneData.calculationMode >= 0 && laneData.calculationMode <= 4)
        --ModeCounter(laneData.calculationMode);
    ++ModeCounter(mode);
    laneData.calculationMode = mode;
    ApplyCalculationMode(vehicle, laneData, curLane, mode);
}

// Puts the vehicle into the state its band needs: bands 0 and 1 are live, 2 and beyond are parked,
// and 4 adds the configured far action. Callers must have updated the counters already.
void TrafficLaneManagerRuntime::ApplyCalculationMode(VehicleTrafficData& vehicle, AIVehicleLaneData& laneData,
                                                     TrafficLaneData& lane, int mode) {
    // An off-road vehicle that gets this far is returned to lane control first, so the parked
    // state below applies to a vehicle that follows its lane.
    if (mode >= 2 && !vehicle.isOnRoad) PutVehicleBackOnRoad(vehicle);
    // Undoes the far action when the vehicle comes closer, so it is no longer up for recycling or
    // hidden.
    if (mode <= 3) {
        if (trafficActionWhenFar == ActionWhenFar::RecycleInactive) vehicle.canBeRecycled = false;
        if (trafficActionWhenFar == ActionWhenFar::DisableInactiveObject && vehicle.vehicleObj)
            vehicle.vehicleObj->SetActive(true);
    }
    if (mode <= 1) {
        // A vehicle that physics already drives must stay physical when it moves between the near
        // bands; making it kinematic would freeze it in mid-motion.
        if (!vehicle.isOnRoad || vehicle.isFleeingFromPlayer)
            SetVehiclePhysical(vehicle, trafficActionWhenHit == ActionWhenHit::FleeFromPlayer);
        else
            SetVehicleKinematic(vehicle, lane, laneData);
        vehicle.vehicleRigidbody->SetInterpolation(engine::Rigidbody::Interpolation::Interpolate);
        vehicle.carHandler->SetSirenNear(true);
        return;
    }
    ParkVehicle(vehicle);
    if (mode < 4) return;
    switch (trafficActionWhenFar) {
        case ActionWhenFar::RecycleInactive:
            // This only marks the vehicle; RecycleTrafficVehicles moves it once the interval has
            // passed and a place is found.
            vehicle.canBeRecycled = true;
            break;
        case ActionWhenFar::MoveInactiveUnderground:
            vehicle.vehicleObj->transform().SetPosition(despawnVehiclePosition);
            break;
        case ActionWhenFar::DisableInactiveObject:
            vehicle.vehicleObj->SetActive(false);
            break;
    }
}

// Hands the vehicle to physics: gravity, collisions and wheel colliders are switched on together,
// since a body with gravity but no wheel colliders would have nothing to roll on.
void TrafficLaneManagerRuntime::SetVehiclePhysical(VehicleTrafficData& vehicle, bool engineAudio) {
    engine::Rigidbody& body = *vehicle.vehicleRigidbody;
    body.SetIsKinematic(false);
    body.SetUseGravity(true);
    body.SetDetectCollisions(true);
    vehicle.carHandler->SetWheelCollidersActive(true);
    vehicle.carHandler->SetEngineAudioState(engineAudio);
}

// Hands the vehicle to its lane. Collisions stay on so that contact with it is still noticed,
// while gravity and wheel colliders, which would work against the scripted movement, are off.
void TrafficLaneManagerRuntime::SetVehicleKinematic(VehicleTrafficData& vehicle, TrafficLaneData& lane,
                                                    AIVehicleLaneData& laneData) {
    engine::Rigidbody& body = *vehicle.vehicleRigidbody;
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    body.SetDetectCollisions(true);
    vehicle.carHandler->SetWheelCollidersActive(false);
    // The ray cast is forced so that the vehicle lies on the road slope at once, whatever the
    // frame's budget; neverRaycast still takes precedence.
    UpdateWantedVehicleAlignment(vehicle, lane, laneData, vehicle.wantedPosition, engine::Time::deltaTime(),
                                 true);
    vehicle.carHandler->SetEngineAudioState(true);
}

// The cheap state for distant vehicles: no sound, interpolation, collisions or wheel physics. The
// vehicle still travels along its lane, because Update sets its transform directly.
void TrafficLaneManagerRuntime::ParkVehicle(VehicleTrafficData& vehicle) {
    engine::Rigidbody& body = *vehicle.vehicleRigidbody;
    vehicle.carHandler->SetEngineAudioState(false);
    vehicle.carHandler->SetSirenNear(false);
    body.SetInterpolation(engine::Rigidbody::Interpolation::None);
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    body.SetDetectCollisions(false);
    vehicle.carHandler->SetWheelCollidersActive(false);
}

// Call this for an off-road vehicle alone, as the caller's test ensures: each call lowers
// totalOffRoad, so a second one would make the count wrong.
void TrafficLaneManagerRuntime::PutVehicleBackOnRoad(VehicleTrafficData& vehicle) {
    vehicle.isOnRoad = true;
    vehicle.isAllowedOffRoadMovement = false;
    vehicle.carHandler->ResetVehicle();
    --totalOffRoad;
}

// ---- ground alignment --------------------------------------------------------------------------

int TrafficLaneManagerRuntime::RaycastBudget() const {
    // The limit is per frame and chosen by the graphics tier read in Awake: tier 2 and above get
    // the high limit.
    return cachedGraphicsTier > 1 ? highSpecMaxRaycastsPerFrame : lowSpecMaxRaycastsPerFrame;
}

// Sets the wanted rotation from the lane and, where a ray cast is allowed, tilts it to the road
// surface. Off-road and fleeing vehicles keep their rotation, though their cast still updates
// groundHit.
void TrafficLaneManagerRuntime::UpdateWantedVehicleAlignment(VehicleTrafficData& curVehicleData,
                                                             TrafficLaneData& curLane,
                                                             AIVehicleLaneData& curVehicleLaneData,
                                                             Vector3 wantedVehiclePos, float /*deltaTime*/,
                                                             bool forceRaycast) {
    const bool followsLane = curVehicleData.isOnRoad && !curVehicleData.isFleeingFromPlayer;
    if (followsLane)
        curVehicleData.wantedRotation = curLane.bezier->GetDirection(curVehicleLaneData.vehicleProgress);
    // From band 3 on the lane's own direction is accurate enough to skip the ray cast.
    if (curVehicleLaneData.calculationMode >= 3 || neverRaycast) return;
    if (!forceRaycast) {
        if (onlyRaycastWhenActivated) return;
        // Both conditions must hold to skip: over budget, a vehicle whose last cast is more than
        // 0.1 s old still gets one, so the limit is not a hard one.
        if (raycastsThisFrame >= RaycastBudget() && curVehicleData.timeSinceLastValidRaycast <= 0.1f) return;
    }
    // Counted before the cast, so a ray that misses uses up budget as well.
    ++raycastsThisFrame;
    curVehicleData.timeSinceLastValidRaycast = 0;
    // The ray starts 10 above and is 30 long, so it finds road from 10 above the position to 20
    // below it.
    if (!engine::Physics::Raycast(wantedVehiclePos + Vector3::up * 10, Vector3::down, groundHit, 30,
                                  roadLayer))
        return;
    // The tilt is applied on the left, in world space, so the heading is kept and leaned onto the
    // slope. On level ground the normal points up and the tilt changes nothing.
    if (followsLane)
        curVehicleData.wantedRotation =
            engine::Quaternion::FromToRotation(Vector3::up, groundHit.normal) * curVehicleData.wantedRotation;
}

// Replaces the height alone with that of the road surface. Bands beyond 2 and a missed ray return
// the position unchanged. These casts are not counted against the frame budget.
Vector3 TrafficLaneManagerRuntime::GetRaycastedRoadPosition(Vector3 position, int calculationMode) {
    if (calculationMode > 2) return position;
    if (!engine::Physics::Raycast(position + Vector3::up * 10, Vector3::down, groundHit, 30, roadLayer))
        return position;
    return {position.x, groundHit.point.y, position.z};
}

// ---- lane queries ------------------------------------------------------------------------------

float TrafficLaneManagerRuntime::LaneLength(const TrafficLaneData& lane) {
    // The result is at least ShortestLane, even without a curve, because callers divide by it.
    LaneBezierHandler* bezier = lane.bezier.get();
    if (!bezier) return ShortestLane;
    return engine::Mathf::Max(ShortestLane, bezier->GetLength(LaneLengthAccuracy, false));
}

// Resolves an address against the active map and returns null for an id out of range. The pointer
// refers to the lane inside the map data, so changes made through it persist.
TrafficLaneManagerRuntime::TrafficLaneData* TrafficLaneManagerRuntime::GetLane(
    const JointLaneData& laneData) {
    if (!activeMapTrafficData || laneData.roadId < 0 ||
        laneData.roadId >= static_cast<int>(activeMapTrafficData->roadData.size()))
        return nullptr;
    auto& road = activeMapTrafficData->roadData[static_cast<size_t>(laneData.roadId)];
    if (laneData.laneId < 0 || laneData.laneId >= static_cast<int>(road.lanes.size())) return nullptr;
    return &road.lanes[static_cast<size_t>(laneData.laneId)];
}

// Looks for an obstacle between minProgress and a number of spacings ahead: vehicles on this lane
// first, then the start of the next lanes, then players. It reports PlayerBehind when nothing
// ahead blocks.
BlockageType TrafficLaneManagerRuntime::CheckBlockage(const TrafficLaneData& lane, float minProgress,
                                                      int calculationMode, float distanceMulti) {
    // Spacing is a distance and progress a fraction: a spacing of 10 on a lane of 200 is 0.05, so
    // progress 0.5 with a multiplier of 1 looks up to 0.55.
    const float lookAhead = minProgress + distanceBetweenVehicles / LaneLength(lane) * distanceMulti;
    const BlockageType onLane = GetBlockageState(lane, minProgress, lookAhead);
    if (onLane != BlockageType::None) return onLane;
    bool playerBehind = false;
    // The next lanes are checked inside this loop too, so without a live monitored transform the
    // answer rests on this lane's vehicles alone.
    for (const auto& monitored : trafficMonitoredTransforms) {
        if (!monitored) continue;
        if (lookAhead >= 1) {
            for (const JointLaneData& joint : lane.jointLanes) {
                const TrafficLaneData* next = GetLane(joint);
                if (!next) continue;
                const BlockageType ahead =
                    GetBlockageState(*next, -1, distanceBetweenVehicles / LaneLength(*next));
                if (ahead != BlockageType::None) return ahead;
            }
        }
        // The geometric player test is limited to band 0. FindSpawnPoint passes 0 to have it made
        // for a vehicle that has no band yet.
        if (calculationMode > 0) continue;
        const Vector3 a = lane.bezier->GetPosition(minProgress, true);
        const Vector3 b = lane.bezier->GetPosition(lookAhead, true);
        const Vector3 forwardA = Planar(lane.bezier->GetDirection(minProgress) * Vector3::forward);
        const Vector3 forwardB = Planar(lane.bezier->GetDirection(lookAhead) * Vector3::forward);
        const Vector3 rightA = RightOf(forwardA), rightB = RightOf(forwardB);
        Vector3 player = monitored->position();
        // Shifts the player to the copy of the world nearest the lane point, so a player just
        // across the map edge is still seen.
        player += WrapOffset(player, a);
        const float alongA = Vector3::Dot(player - a, forwardA);
        const float alongB = Vector3::Dot(player - b, forwardB);
        const float acrossA = engine::Mathf::Abs(Vector3::Dot(player - a, rightA));
        const float acrossB = engine::Mathf::Abs(Vector3::Dot(player - b, rightB));
        // The player blocks when past the start of the stretch but not past its end, and within
        // one lane width at either end. With a at z 0, b at z 10 and laneWidth 4, a player at x 3,
        // z 6 gives alongA 6, alongB -4 and 3 across, so it blocks.
        if (alongA > 0 && alongB <= 0 && (acrossA <= laneWidth || acrossB <= laneWidth))
            return BlockageType::Player;
        // Only noted, not returned: another monitored transform may still be in front, and that
        // matters more.
        if (alongA < 0 && (acrossA <= 2 * laneWidth || acrossB <= 2 * laneWidth)) playerBehind = true;
    }
    return playerBehind ? BlockageType::PlayerBehind : BlockageType::None;
}

// Finds a vehicle strictly between the two bounds. Off-road and fleeing vehicles count only with
// stopForOffRoadCars set.
BlockageType TrafficLaneManagerRuntime::GetBlockageState(const TrafficLaneData& lane, float minProgress,
                                                         float maxProgress) const {
    for (const AIVehicleLaneData& other : lane.activeAiVehicles) {
        const VehicleTrafficData& vehicle = vehicleObjects[static_cast<size_t>(other.vehicleId)];
        if ((!vehicle.isOnRoad || vehicle.isFleeingFromPlayer) && !stopForOffRoadCars) continue;
        // A vehicle waiting for the player passes that reason on, so a whole queue reports Player
        // and not Ai.
        if (other.vehicleProgress > minProgress && other.vehicleProgress < maxProgress)
            return other.lastBlockageReason == BlockageType::Player ? BlockageType::Player : BlockageType::Ai;
    }
    return BlockageType::None;
}

// Decides whether a vehicle may enter a lane. A closed road refuses on a road change; an ordinary
// road then needs a free start, while an intersection also applies its waiting rules. The lane
// must belong to the active map, since its road id is used as an index.
bool TrafficLaneManagerRuntime::CanJoinLane(const TrafficLaneData& lane,
                                            const AIVehicleLaneData& vehicleLaneData, float dist,
                                            bool isRoadChange) {
    const auto& road = activeMapTrafficData->roadData[static_cast<size_t>(lane.roadId)];
    if (isRoadChange) {
        if (road.roadClosed) return false;
        if (road.intersectionId < 0) return CheckBlockage(lane, 0, 0, 1) >= BlockageType::PlayerBehind;
    }
    if (road.intersectionId >= 0) {
        if (lane.waitForClearIntersection) {
            // A waiting lane needs the whole road empty apart from the lanes that take no part in
            // waiting. The lane itself is normally included, so vehicles pass along it one at a
            // time.
            if (RoadHoldsVehicles(road, false, true)) return false;
        } else if (!lane.dontWaitForThisLane) {
            // Other lanes yield to a waiting lane that is in use and to the lanes that overlap
            // them at either end. With dontWaitForThisLane neither check is made.
            if (RoadHoldsVehicles(road, true, false)) return false;
            if (AnyLaneOccupied(lane.startOverlappingLanes) || AnyLaneOccupied(lane.endOverlappingLanes))
                return false;
        }
    }
    return CheckBlockage(lane, vehicleLaneData.vehicleProgress - 2 * dist, vehicleLaneData.calculationMode,
                         1) >= BlockageType::PlayerBehind;
}

// The two flags narrow which lanes are looked at; with both false, a vehicle on any lane of the
// road is enough.
bool TrafficLaneManagerRuntime::RoadHoldsVehicles(const TrafficLaneManagerData::TrafficRoadData& road,
                                                  bool onlyWaitingLanes, bool skipDontWaitLanes) const {
    for (const TrafficLaneData& lane : road.lanes) {
        if (onlyWaitingLanes && !lane.waitForClearIntersection) continue;
        if (skipDontWaitLanes && lane.dontWaitForThisLane) continue;
        if (lane.totalActiveAiVehicles > 0) return true;
    }
    return false;
}

// An address that doesn't resolve counts as unoccupied.
bool TrafficLaneManagerRuntime::AnyLaneOccupied(const std::vector<JointLaneData>& lanes) {
    for (const JointLaneData& address : lanes) {
        const TrafficLaneData* lane = GetLane(address);
        if (lane && lane->totalActiveAiVehicles > 0) return true;
    }
    return false;
}

// The first continuation stands for all of them. AddToLane stores the answer in the lane record,
// so UpdateLaneSpeed needn't work it out each frame.
bool TrafficLaneManagerRuntime::LeadsIntoIntersection(const TrafficLaneData& lane) {
    if (lane.jointLanes.empty()) return false;
    const JointLaneData& first = lane.jointLanes.front();
    if (!activeMapTrafficData || first.roadId < 0 ||
        first.roadId >= static_cast<int>(activeMapTrafficData->roadData.size()))
        return false;
    return activeMapTrafficData->roadData[static_cast<size_t>(first.roadId)].intersectionId >= 0;
}

// ---- spawn roads -------------------------------------------------------------------------------

const std::vector<int>& TrafficLaneManagerRuntime::GetValidSpawnRoadIds(bool allowCloseSpawns) {
    // The list is a member that is refilled on each call, so the returned reference shows new
    // contents after the next one. Without monitored transforms it is empty and no vehicle can be
    // placed.
    validSpawnRoads_.clear();
    if (cachedTrafficMonitoredTransformCount == 0 || !activeMapTrafficData) return validSpawnRoads_;
    const engine::Transform* first = trafficMonitoredTransforms.front().get();
    for (const auto& road : activeMapTrafficData->roadData) {
        if (road.roadClosed || road.intersectionId >= 0 || road.lanes.empty()) continue;
        // Leaves out roads near the first monitored transform, measured at two points of the
        // road's first lane. FindSpawnPoint still checks the exact place afterwards.
        if (!allowCloseSpawns && first) {
            const TrafficLaneData& lane = road.lanes.front();
            const Vector3 player = first->position();
            if (WrappedSqrDistance(lane.bezier->GetPoint(0), player) < calcMode1DistanceSqr ||
                WrappedSqrDistance(lane.bezier->GetPoint(3), player) < calcMode1DistanceSqr)
                continue;
        }
        int vehicles = 0;
        for (const TrafficLaneData& lane : road.lanes) vehicles += lane.totalActiveAiVehicles;
        // The limit applies to the road's lanes together: at a maximum of 4, lanes holding 2 and 1
        // still qualify and 2 and 2 do not.
        if (vehicles < maxVehiclesToSpawnOnSingleRoad) validSpawnRoads_.push_back(road.roadId);
    }
    return validSpawnRoads_;
}

int TrafficLaneManagerRuntime::GetRandomValidSpawnRoadId(bool allowCloseSpawns) {
    const std::vector<int>& roads = GetValidSpawnRoadIds(allowCloseSpawns);
    // -1 tells FindSpawnPoint that no road qualifies; drawing from an empty range must be avoided.
    if (roads.empty()) return -1;
    return roads[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(roads.size())))];
}

// ---- recycling ---------------------------------------------------------------------------------

void TrafficLaneManagerRuntime::RecycleTrafficVehicles() {
    if (!isInitialisationDone || !isTrafficActive || !activeMapTrafficData) return;
    for (VehicleTrafficData& vehicle : vehicleObjects) {
        if (!vehicle.canBeRecycled) continue;
        int roadId = -1, laneId = -1;
        float progress = 0;
        // One try per vehicle: without a place it stays as it is until the next interval.
        if (!FindSpawnPoint(false, roadId, laneId, progress)) continue;
        TrafficLaneData& lane =
            activeMapTrafficData->roadData[static_cast<size_t>(roadId)].lanes[static_cast<size_t>(laneId)];
        // The band it was counted in: an unplaced vehicle counts as far.
        int countedMode = 4;
        // Must be read before RemoveFromLane erases the record, or the wrong counter would be
        // lowered.
        if (const AIVehicleLaneData* old = FindLaneRecord(vehicle)) countedMode = old->calculationMode;
        if (countedMode >= 0 && countedMode <= 4) --ModeCounter(countedMode);
        // The pool is one contiguous vector, so the distance from its start is the vehicle's id.
        const int vehicleId = static_cast<int>(&vehicle - vehicleObjects.data());
        // Removal comes before AddToLane, which overwrites the address needed to find the old
        // record.
        RemoveFromLane(vehicle);
        AddToLane(lane, AIVehicleLaneData(vehicleId, progress, vehicleMaxSpeed, 5), vehicle);
        vehicle.vehicleRigidbody->SetDetectCollisions(false);
        vehicle.hasAlreadyBeenPulledOver = false;
        vehicle.isBeingPulledOver = false;
        vehicle.wantedPosition = lane.bezier->GetPosition(progress, true);
        vehicle.wantedRotation = lane.bezier->GetDirection(progress);
        ++totalRecycled;
        // Turns temporary band 5 into a real one and counts it. In band 3 or nearer this also
        // clears canBeRecycled under RecycleInactive; a vehicle that lands in band 4 again stays
        // recyclable.
        UpdateAICalculationMode(lane.activeAiVehicles.back(), lane, vehicle.wantedPosition);
    }
}

// Appends the record and writes the matching address into the vehicle. The vehicle must not be on
// another lane at this time, and pointers to the lane's records may become invalid.
void TrafficLaneManagerRuntime::AddToLane(TrafficLaneData& lane, const AIVehicleLaneData& laneData,
                                          VehicleTrafficData& vehicle) {
    lane.activeAiVehicles.push_back(laneData);
    lane.totalActiveAiVehicles = static_cast<int>(lane.activeAiVehicles.size());
    vehicle.activeRoadId = lane.roadId;
    vehicle.activeLaneId = lane.laneId;
    vehicle.activeIdInLane = lane.totalActiveAiVehicles - 1;
    lane.activeAiVehicles.back().cachedIsJointLaneIntersection = LeadsIntoIntersection(lane);
}

// Takes the vehicle off its lane and clears its address. The band counters are left to the caller.
// It does nothing further for a vehicle that was not on a lane.
void TrafficLaneManagerRuntime::RemoveFromLane(VehicleTrafficData& vehicle) {
    TrafficLaneData* lane = LaneOf(vehicle);
    const int index = vehicle.activeIdInLane;
    vehicle.activeRoadId = vehicle.activeLaneId = vehicle.activeIdInLane = -1;
    if (!lane || index < 0 || index >= lane->totalActiveAiVehicles) return;
    lane->activeAiVehicles.erase(lane->activeAiVehicles.begin() + index);
    lane->totalActiveAiVehicles = static_cast<int>(lane->activeAiVehicles.size());
    // The records behind the gap moved up by one, so their vehicles' indices must follow: after
    // removing index 1 of four, the vehicles at 2 and 3 become 1 and 2.
    for (int i = index; i < lane->totalActiveAiVehicles; ++i)
        --vehicleObjects[static_cast<size_t>(lane->activeAiVehicles[static_cast<size_t>(i)].vehicleId)]
              .activeIdInLane;
}

// Null means the vehicle is unplaced or its address doesn't exist on the active map.
TrafficLaneManagerRuntime::TrafficLaneData* TrafficLaneManagerRuntime::LaneOf(
    const VehicleTrafficData& vehicle) {
    if (vehicle.activeRoadId < 0 || vehicle.activeLaneId < 0) return nullptr;
    return GetLane({vehicle.activeRoadId, vehicle.activeLaneId});
}

// The pointer holds until the lane's list changes, so fetch it again after a vehicle joins or
// leaves.
TrafficLaneManagerRuntime::AIVehicleLaneData* TrafficLaneManagerRuntime::FindLaneRecord(
    const VehicleTrafficData& vehicle) {
    TrafficLaneData* lane = LaneOf(vehicle);
    if (!lane || vehicle.activeIdInLane < 0 || vehicle.activeIdInLane >= lane->totalActiveAiVehicles)
        return nullptr;
    return &lane->activeAiVehicles[static_cast<size_t>(vehicle.activeIdInLane)];
}

// Returns a reference so that callers can count up or down in place. Values outside 0 to 3 share
// the last counter, so callers must filter out band 5 first.
int& TrafficLaneManagerRuntime::ModeCounter(int mode) {
    switch (mode) {
        case 0:
            return calcMode0Count;
        case 1:
            return calcMode1Count;
        case 2:
            return calcMode2Count;
        case 3:
            return calcMode3Count;
        default:
            return calcMode4Count;
    }
}

// ---- effects, names and roads ------------------------------------------------------------------

void TrafficLaneManagerRuntime::DoSpark(Vector3 pos) {
    if (!isInitialisationDone || !isTrafficActive || sparkPool.empty()) return;
    activeSparkPoolId %= static_cast<int>(sparkPool.size());
    SparkData& spark = sparkPool[static_cast<size_t>(activeSparkPoolId)];
    if (spark.obj) {
        spark.obj->transform().SetPosition(pos);
        spark.obj->SetActive(true);
    }
    if (spark.particle) {
        // Clears particles left from the previous use, which would otherwise jump to the new
        // position.
        spark.particle->Stop(engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
        spark.particle->Play();
    }
    activeSparkPoolId = (activeSparkPoolId + 1) % static_cast<int>(sparkPool.size());
}

// Joins a random forename and surname. Without forenames the result is empty, and without surnames
// it is the forename alone.
std::string TrafficLaneManagerRuntime::GetRandomDriverName(bool& isMaleForename) {
    isMaleForename = false;
    if (driverForenames.empty()) return {};
    const int forename = engine::Random::Range(0, static_cast<int>(driverForenames.size()));
    // The two lists run in parallel; a forename without an entry in the second counts as not male.
    isMaleForename = forename < static_cast<int>(driverIsMaleForename.size()) &&
                     driverIsMaleForename[static_cast<size_t>(forename)];
    std::string name = driverForenames[static_cast<size_t>(forename)];
    if (!driverSurnames.empty())
        name += " " + driverSurnames[static_cast<size_t>(
                          engine::Random::Range(0, static_cast<int>(driverSurnames.size())))];
    return name;
}

// Works on the active map alone, which is why SetActiveMap switches the map before calling it.
void TrafficLaneManagerRuntime::ResetAllClosedRoads() {
    if (!activeMapTrafficData) return;
    for (auto& road : activeMapTrafficData->roadData) road.roadClosed = false;
}

void TrafficLaneManagerRuntime::CloseRoads(const std::vector<int>& /*roadIds*/) {
    throw std::logic_error("TrafficLaneManagerRuntime::CloseRoads is not implemented");
}

void TrafficLaneManagerRuntime::CloseRoad(int /*roadId*/) {
    throw std::logic_error("TrafficLaneManagerRuntime::CloseRoad is not implemented");
}

// ---- the world wrap ----------------------------------------------------------------------------

Vector3 TrafficLaneManagerRuntime::WrapOffset(Vector3 pos, Vector3 to) const {
    if (mapSize <= 0) return Vector3::zero;
    return {std::round((to.x - pos.x) / mapSize) * mapSize, 0,
            std::round((to.z - pos.z) / mapSize) * mapSize};
}

// Measures to the nearest copy: in one dimension, 950 and 20 on a map of 1000 are 70 apart, so the
// result is 4900 and not 864900.
float TrafficLaneManagerRuntime::WrappedSqrDistance(Vector3 pos, Vector3 to) const {
    return (to - (pos + WrapOffset(pos, to))).sqrMagnitude();
}

// Follows the first monitored transform even when there are several; without a live one the
// position is returned unchanged.
Vector3 TrafficLaneManagerRuntime::NearestImageOfPlayer(Vector3 pos) const {
    if (trafficMonitoredTransforms.empty() || !trafficMonitoredTransforms.front()) return pos;
    return pos + WrapOffset(pos, trafficMonitoredTransforms.front()->position());
}

float TrafficLaneManagerRuntime::NearestMonitoredSqrDistance(Vector3 pos) const {
    // Infinity remains when no transform is live, so IsNearAnyMonitored then answers false for a
    // finite band.
    float nearest = engine::Mathf::Infinity;
    for (const auto& monitored : trafficMonitoredTransforms) {
        if (monitored) nearest = engine::Mathf::Min(nearest, WrappedSqrDistance(pos, monitored->position()));
    }
    return nearest;
}

bool TrafficLaneManagerRuntime::IsNearAnyMonitored(Vector3 pos, float bandSqr) const {
    return NearestMonitoredSqrDistance(pos) < bandSqr;
}

// Moves the vehicles that physics drives along with a jump of the world. Lane followers need no
// shift, because NearestImageOfPlayer places them near the player again on the next frame.
void TrafficLaneManagerRuntime::SeamlessTeleport(Vector3 movement) {
    for (VehicleTrafficData& vehicle : vehicleObjects) {
        if (vehicle.isOnRoad && !vehicle.isFleeingFromPlayer) continue;  // placed by its lane each frame
        const AIVehicleLaneData* record = FindLaneRecord(vehicle);
        if (!record || record->calculationMode > 2 || !vehicle.vehicleRigidbody) continue;
        engine::Rigidbody& body = *vehicle.vehicleRigidbody;
        body.SetPosition(body.position() + movement);
        if (vehicle.carHandler) {
            // The path is held in world positions, so it must shift with the body; otherwise the
            // driver would steer back to where the path was before the jump.
            for (Vector3& point : vehicle.carHandler->PathData.generatedPath) point += movement;
        }
    }
}
