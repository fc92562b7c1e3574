// Builds the road network of a city from its street plan: traffic roads and lanes (Bezier curves with
// joint and overlapping lanes, intersection roads with their wait flags, baked lengths and
// directions), the asphalt strips and junction pieces, and the road-only navigation triangles.
//
// Every grid segment becomes one ordinary road holding the lanes of both directions; every junction
// becomes one intersection road holding one lane per allowed movement. Segments over the seam are cut
// at the edge into two roads whose lanes continue into each other. The highway is a chain of short
// roads on a deck; slip roads leave and join its outer lanes and meet the avenue below in a junction.
#pragma once

#include <vector>

#include "CityMath.h"
#include "StreetPlan.h"

namespace citygen {

class RoadNetworkBuilder {
public:
    static constexpr float DeckHeight = 12.0f;
    static constexpr float JunctionSetback = 6.0f;      // stop lines sit this far back from the crossing road
    static constexpr float InterchangeSetback = 12.0f;  // ...and the slip roads' stop lines under the highway

    RoadNetworkBuilder(const StreetPlan& plan, CityMap& map);
    void Build();

    // The grid line a road was built along; false for highway, slip and intersection roads.
    bool LineOfRoad(int road, bool& xLine, int& index) const;

private:
    struct LaneEnd {
        int road = -1, lane = -1;
        Vec3 position, heading;
    };
    // One mouth of a junction: lanes arriving (incoming) and leaving (outgoing), each right to left.
    struct Arm {
        std::vector<LaneEnd> incoming, outgoing;
    };
    struct JunctionPlan {
        Vec3 centre;
        float halfX = 0, halfZ = 0;  // the crossing area
        std::vector<Arm> arms;
        std::vector<CityMap::Quad> pieces;
    };
    // The lanes a road offers at each end.
    struct RoadEnds {
        std::vector<LaneEnd> forwardStart, forwardEnd, backwardStart, backwardEnd;
    };
    struct LaneLayout {
        int forward = 1, backward = 1;
        float laneWidth = 3.25f, median = 0;
    };

    // ---- junctions of the grid and of the interchanges
    int GridJunction(int i, int j);
    void PlanGridJunctions();
    void PlanInterchangeJunctions();
    float MouthAlongZ(int i, int j) const;  // distance from a crossing to the stop lines of its z arms
    float MouthAlongX(int i, int j) const;

    // ---- ordinary roads
    RoadEnds AddStraightRoad(Vec3 from, Vec3 to, const LaneLayout& layout, CityMap::StripKind kind);
    // A straight road that may cross the seam: cut there into two roads that continue into each other.
    RoadEnds AddSegment(Vec3 from, Vec3 to, const LaneLayout& layout, CityMap::StripKind kind);
    int AddCurvedSingleLaneRoad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, CityMap::StripKind kind);
    void AttachStart(Arm& arm, const RoadEnds& ends);
    void AttachEnd(Arm& arm, const RoadEnds& ends);
    void BuildGridSegments();
    void BuildHighway();
    // Lanes that drift from each lane to its neighbours over the length of a road, continuing where the
    // straight lanes do.
    void AddLaneChanges(const std::vector<LaneEnd>& starts, const std::vector<LaneEnd>& ends,
                        const std::vector<LaneEnd>& feeders, const std::vector<LaneEnd>& continuations);

    // ---- lanes
    int AddLane(int road, Vec3 p0, Vec3 p3, const Vec3* controls, int controlCount);
    void Join(const LaneEnd& from, const LaneEnd& to);
    void Join(int fromRoad, int fromLane, int toRoad, int toLane);
    void BuildJunctionLanes(const JunctionPlan& junction, int intersectionId);
    void FindOverlaps(int road);
    void BakeLanes();
    void BuildNavigation();

    const StreetPlan& plan_;
    CityMap& map_;
    std::vector<JunctionPlan> junctions_;
    std::vector<int> gridJunction_;         // per crossing, index into junctions_ or -1
    std::vector<int> interchangeJunction_;  // per x-line, index into junctions_ or -1
    std::vector<int> roadLine_;             // per road: 2 * x-line, 2 * z-line + 1, or -1
};

}  // namespace citygen
