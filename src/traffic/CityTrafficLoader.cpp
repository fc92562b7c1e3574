/*
 * Builds the traffic scene objects and the matching lane records from a CityMap. Each road becomes
 * an object under the given parent, and each lane a start point that carries the curve handler and
 * has the end and control points as children. The records point at these same objects and name
 * related lanes by road and lane index, whereas the handlers link to each other by pointer. Those
 * pointers are filled in by a second pass over the roads.
 */
#include "traffic/CityTrafficLoader.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "traffic/LaneBezierHandler.h"

namespace {

engine::Vector3 ToVector(const CityMap::Vec3& v) {
    return {v.x, v.y, v.z};
}
engine::Quaternion ToRotation(const CityMap::Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Index pairs, unlike pointers, can be stored before the lanes they name have been created. The
// order of the references is kept.
std::vector<TrafficLaneManagerData::JointLaneData> ToAddresses(const std::vector<CityMap::LaneRef>& refs) {
    std::vector<TrafficLaneManagerData::JointLaneData> addresses;
    addresses.reserve(refs.size());
    for (const CityMap::LaneRef& ref : refs) addresses.push_back({ref.roadId, ref.laneId});
    return addresses;
}

engine::Transform& CreatePoint(const std::string& name, engine::Transform& parent, const CityMap::Vec3& at,
                               const CityMap::Quat& rotation) {
    engine::Transform& point = engine::GameObject::Create(name, &parent)->transform();
    point.SetPositionAndRotation(ToVector(at), ToRotation(rotation));
    return point;
}

}  // namespace

TrafficLaneManagerData::MapTrafficData CityTrafficLoader::Build(const CityMap& city,
                                                                engine::Transform& parent) {
    using Data = TrafficLaneManagerData;
    Data::MapTrafficData map;
    map.roadCount = static_cast<int>(city.roads.size());
    // Sized once before the loop, so the references taken to its elements stay valid while the
    // roads are filled in.
    map.roadData.resize(city.roads.size());
    // The handlers' fields are set before they wake, as stored scene data would be.
    engine::Runtime::AwakeBatch batch;
    // Indexed as handlers[road][lane], in step with the city's lists. Every lane must push exactly
    // one handler, in order, or the linking pass would pick the wrong lanes.
    std::vector<std::vector<LaneBezierHandler*>> handlers(city.roads.size());
    for (size_t r = 0; r < city.roads.size(); ++r) {
        const CityMap::Road& road = city.roads[r];
        Data::TrafficRoadData& record = map.roadData[r];
        engine::GameObject* roadObject = engine::GameObject::Create("Road " + std::to_string(r), &parent);
        record.roadObj = roadObject;
        // A road's id is its position in the city's list, which is also how lane references
        // address it.
        record.roadId = static_cast<int>(r);
        record.intersectionId = road.intersectionId;
        record.laneCount = static_cast<int>(road.lanes.size());
        record.lanes.resize(road.lanes.size());
        for (size_t l = 0; l < road.lanes.size(); ++l) {
            const CityMap::Lane& lane = road.lanes[l];
            engine::Transform& start = CreatePoint("Lane " + std::to_string(l), roadObject->transform(),
                                                   lane.start, lane.cachedDir.front());
            // The end point takes the last direction sample as its rotation, as the start point
            // took the first.
            engine::Transform& end = CreatePoint("End", start, lane.end, lane.cachedDir.back());
            auto* bezier = start.gameObject().AddComponent<LaneBezierHandler>();
            bezier->IsStartPoint = true;
            bezier->EndPoint = &end;
            for (int c = 0; c < lane.controlCount; ++c) {
                bezier->BezierPoints.emplace_back(
                    &CreatePoint("Bezier " + std::to_string(c + 1), start, lane.control[c], {}));
            }
            // Any negative id means an ordinary road; id 0 is already an intersection.
            bezier->IsIntersection = road.intersectionId >= 0;
            bezier->WaitForClearIntersection = lane.waitForClearIntersection;
            bezier->DontWaitForThisLane = lane.dontWaitForThisLane;
            bezier->UseCache = true;
            // The length and directions are copied from the map, not measured from the points
            // created above, so a change to a lane's shape must update them in the map as well.
            bezier->CachedLength = lane.length;
            for (int k = 0; k < LaneBezierHandler::DirectionSamples; ++k)
                bezier->CachedDir[k] = ToRotation(lane.cachedDir[k]);
            // Comes after the end point, control points and cached samples have all been set.
            bezier->UpdateCachedPoints();
            handlers[r].push_back(bezier);

            Data::TrafficLaneData& laneRecord = record.lanes[l];
            laneRecord.roadId = static_cast<int>(r);
            laneRecord.laneId = static_cast<int>(l);
            laneRecord.startLane = &start;
            laneRecord.endLane = &end;
            laneRecord.bezier = bezier;
            // These two flags are held both here and on the handler, so a later change has to
            // reach both copies.
            laneRecord.waitForClearIntersection = lane.waitForClearIntersection;
            laneRecord.dontWaitForThisLane = lane.dontWaitForThisLane;
            laneRecord.jointLanes = ToAddresses(lane.jointLanes);
            // The counts are taken from the lists just filled; code that alters a list must update
            // its count too.
            laneRecord.jointLaneCount = static_cast<int>(laneRecord.jointLanes.size());
            laneRecord.startOverlappingLanes = ToAddresses(lane.startOverlappingLanes);
            laneRecord.startOverlappingLaneCount = static_cast<int>(laneRecord.startOverlappingLanes.size());
            laneRecord.endOverlappingLanes = ToAddresses(lane.endOverlappingLanes);
            laneRecord.endOverlappingLaneCount = static_cast<int>(laneRecord.endOverlappingLanes.size());
        }
    }
    // The authoring links between the lane curves, once every handler exists.
    for (size_t r = 0; r < city.roads.size(); ++r) {
        for (size_t l = 0; l < city.roads[r].lanes.size(); ++l) {
            for (const CityMap::LaneRef& ref : city.roads[r].lanes[l].jointLanes) {
                // A lane of road 0 may join a lane of road 2, whose handler did not exist when
                // road 0 was built. Both indexes are used directly, so each reference must name an
                // existing road and lane. The wake batch is still in scope here, so the links are
                // set before the handlers wake.
                handlers[r][l]->JointLanes.emplace_back(handlers[ref.roadId][ref.laneId]);
            }
        }
    }
    return map;
}
