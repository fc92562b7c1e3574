/*
 * Turns a StreetPlan into the drivable side of a CityMap: roads made of lanes, the joints that
 * link them, drawable strips, junctions and a navigation mesh. Build first plans the junctions,
 * then lays grid and highway roads, whose lane ends are collected in the arms of those junctions.
 * Each junction then becomes one more road, its lanes leading from incoming to outgoing lane ends,
 * and only after that are lengths and directions baked and the mesh made. Roads and lanes refer to
 * each other by index into the map, so existing entries must keep their positions. The map wraps
 * at its edges, and a grid segment that crosses an edge is laid as two joined roads.
 */
#include "RoadNetworkBuilder.h"

#include <algorithm>
#include <cmath>

namespace citygen {

namespace {

// Arms of a grid junction, by the direction they leave it in.
enum GridArm { North = 0, South = 1, East = 2, West = 3 };
// Arms of an interchange junction: the avenue north and south, then the four slip roads.
enum InterchangeArm {
    // The values index JunctionPlan::arms, which PlanInterchangeJunctions sizes to 6, so a new arm
    // needs that size raised too. The Off arms only ever receive incoming lanes and the On arms
    // only outgoing ones, as each slip road has a single direction.
    AvenueNorth = 0,
    AvenueSouth = 1,
    EastboundOff = 2,
    EastboundOn = 3,
    WestboundOff = 4,
    WestboundOn = 5
};

// Used for the strip, and halved for the stubs that PlanInterchangeJunctions puts at the slip road
// mouths, so that the two surfaces meet at equal width.
constexpr float SlipRoadWidth = 5.0f;
// Spans along a curved strip: 16 spans take 17 points, and BuildNavigation makes 16 quads of them.
constexpr int StripSamples = 16;
// Spans of the polyline that stands in for a junction lane when crossings are sought. More spans
// follow the curve closer, but the work for a pair of lanes grows with the square.
constexpr int OverlapSamples = 16;

// Signed area in plan, ignoring height. It is positive when b points to the left of a with +z up
// and +x to the right: for a = +z and b = +x it gives 0 * 0 - 1 * 1 = -1, a right turn. For unit
// vectors it is the sine of the angle between them.
float Cross2(Vec3 a, Vec3 b) {
    return a.x * b.z - a.z * b.x;
}

// Corners run from (minX, minZ) by way of (maxX, minZ), the same way round as the strip quads in
// BuildNavigation, so junction and road triangles have the same winding.
CityMap::Quad Rect(float minX, float minZ, float maxX, float maxZ, float y) {
    return {{Vec3{minX, y, minZ}, Vec3{maxX, y, minZ}, Vec3{maxX, y, maxZ}, Vec3{minX, y, maxZ}}};
}

Vec3 CubicPoint(const Vec3 p[4], float t) {
    const float u = 1 - t;
    return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

// The lane curve the way the runtime evaluates it: cubic with two control points, quadratic of P0,
// P1, P3 with one, straight without.
Vec3 LanePoint(const CityMap::Lane& lane, float t) {
    // Clamped because the polynomials would run on past the ends of the lane.
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1 - t;
    if (lane.controlCount == 2) {
        const Vec3 p[4] = {lane.start, lane.control[0], lane.control[1], lane.end};
        return CubicPoint(p, t);
    }
    if (lane.controlCount == 1)
        return lane.start * (u * u) + lane.control[0] * (2 * u * t) + lane.end * (t * t);
    return Lerp(lane.start, lane.end, t);
}

// Derivative of LanePoint by t, case for case; a change to a curve form there has to be matched
// here. The result is not normalised: a straight lane gives its whole start-to-end vector.
Vec3 LaneVelocity(const CityMap::Lane& lane, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1 - t;
    if (lane.controlCount == 2) {
        return (lane.control[0] - lane.start) * (3 * u * u) +
               (lane.control[1] - lane.control[0]) * (6 * u * t) + (lane.end - lane.control[1]) * (3 * t * t);
    }
    if (lane.controlCount == 1)
        return (lane.control[0] - lane.start) * (2 * u) + (lane.end - lane.control[0]) * (2 * t);
    return lane.end - lane.start;
}

// First crossing of two polylines in plan: the fraction along `a` where it happens, or -1.
float FirstCrossing(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    // With fewer than two points in `a` this is zero or less, so the loop is skipped and the
    // result is -1, before any division by it.
    const int segmentsA = static_cast<int>(a.size()) - 1;
    for (int i = 0; i < segmentsA; ++i) {
        const Vec3 p = a[i], r = a[i + 1] - a[i];
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            const Vec3 q = b[j], s = b[j + 1] - b[j];
            // Solves p + r * t = q + s * u. Both t and u must lie in 0 .. 1 for the segments
            // themselves to meet, and not just the lines through them.
            const float denominator = Cross2(r, s);
            // Parallel segments, and those of no length, have no single crossing point and would
            // divide by nearly zero. Lanes that run along each other are therefore not reported by
            // this test.
            if (std::fabs(denominator) < 1e-6f) continue;
            const float t = Cross2(q - p, s) / denominator;
            const float u = Cross2(q - p, r) / denominator;
            // Since the samples are evenly spaced in t, the result is also the curve parameter: a
            // hit halfway along segment 4 of 16 gives 4.5 / 16 = 0.28.
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                return (static_cast<float>(i) + t) / static_cast<float>(segmentsA);
        }
    }
    return -1;
}

}  // namespace

RoadNetworkBuilder::RoadNetworkBuilder(const StreetPlan& plan, CityMap& map) : plan_(plan), map_(map) {}

// The order matters. Roads attach to arms, so the junctions must be planned first; junction lanes
// link whatever the arms hold, so they come after the last road. Baking and navigation read the
// finished lanes, strips and junctions.
void RoadNetworkBuilder::Build() {
    PlanGridJunctions();
    PlanInterchangeJunctions();
    BuildGridSegments();
    BuildHighway();
    int intersectionId = 0;
    for (const JunctionPlan& junction : junctions_) {
        // Taken before the call, because BuildJunctionLanes appends exactly one road and this will
        // be its index.
        const int road = static_cast<int>(map_.roads.size());
        BuildJunctionLanes(junction, intersectionId++);
        FindOverlaps(road);
        map_.junctions.push_back({road, junction.centre, junction.pieces});
    }
    BakeLanes();
    BuildNavigation();
}

// Undoes the code that BuildGridSegments stores: even for x-lines, odd for z-lines, so 7 gives
// xLine = false and index 3. Highway, slip and junction roads are added after the last stored
// entry and fail the size test. On false the two outputs are left untouched.
bool RoadNetworkBuilder::LineOfRoad(int road, bool& xLine, int& index) const {
    if (road < 0 || road >= static_cast<int>(roadLine_.size()) || roadLine_[road] < 0) return false;
    xLine = roadLine_[road] % 2 == 0;
    index = roadLine_[road] / 2;
    return true;
}

// ---------------------------------------------------------------- junctions

float RoadNetworkBuilder::MouthAlongZ(int, int j) const {
    // Distance from the centre of a crossing to where a road along z begins. It depends on the
    // width of the street being crossed, hence the z-line and not the line the road follows.
    return plan_.zLines[j].Width() * 0.5f + JunctionSetback;
}
float RoadNetworkBuilder::MouthAlongX(int i, int) const {
    return plan_.xLines[i].Width() * 0.5f + JunctionSetback;
}

// Gives -1 for a crossing with fewer than three arms, which gets no junction. BuildGridSegments
// uses the result as an index without a test, so both ends of a segment in the plan must be
// crossings of degree 3 or more.
int RoadNetworkBuilder::GridJunction(int i, int j) {
    return gridJunction_[i * plan_.ZCount() + j];
}

// Makes a junction at each crossing of three or more segments, with a paved square in the middle
// and a stub for each segment that exists, reaching from the square to the mouth where the road
// starts.
void RoadNetworkBuilder::PlanGridJunctions() {
    const int xCount = plan_.XCount(), zCount = plan_.ZCount();
    gridJunction_.assign(static_cast<size_t>(xCount * zCount), -1);
    for (int i = 0; i < xCount; ++i) {
        for (int j = 0; j < zCount; ++j) {
            if (plan_.Degree(i, j) < 3) continue;
            JunctionPlan junction;
            junction.centre = {plan_.xLines[i].coord, 0, plan_.zLines[j].coord};
            junction.halfX = plan_.xLines[i].Width() * 0.5f;
            junction.halfZ = plan_.zLines[j].Width() * 0.5f;
            // Four arms even at a T-junction, so the GridArm values stay valid as indices. The
            // absent arm keeps empty lists, which BuildJunctionLanes passes over.
            junction.arms.resize(4);
            const float cx = junction.centre.x, cz = junction.centre.z, hx = junction.halfX,
                        hz = junction.halfZ;
            const float mz = MouthAlongZ(i, j), mx = MouthAlongX(i, j);
            junction.pieces.push_back(Rect(cx - hx, cz - hz, cx + hx, cz + hz, 0));
            if (plan_.XSegment(i, j)) junction.pieces.push_back(Rect(cx - hx, cz + hz, cx + hx, cz + mz, 0));
            // Segment (i, j) leaves crossing j towards +z, so the one arriving from the south
            // belongs to the crossing before. Adding zCount keeps the operand positive at j = 0,
            // where the neighbour is the last line, across the map edge.
            if (plan_.XSegment(i, (j + zCount - 1) % zCount))
                junction.pieces.push_back(Rect(cx - hx, cz - mz, cx + hx, cz - hz, 0));
            if (plan_.ZSegment(j, i)) junction.pieces.push_back(Rect(cx + hx, cz - hz, cx + mx, cz + hz, 0));
            if (plan_.ZSegment(j, (i + xCount - 1) % xCount))
                junction.pieces.push_back(Rect(cx - mx, cz - hz, cx - hx, cz + hz, 0));
            gridJunction_[i * zCount + j] = static_cast<int>(junctions_.size());
            junctions_.push_back(std::move(junction));
        }
    }
}

// Places a ground-level junction where an interchange avenue passes the highway line. Lines
// without one keep -1, which BuildGridSegments reads as "do not split the avenue here".
void RoadNetworkBuilder::PlanInterchangeJunctions() {
    interchangeJunction_.assign(static_cast<size_t>(plan_.XCount()), -1);
    const float zH = plan_.HighwayZ(), offset = plan_.SlipRoadOffset();
    for (int i = 0; i < plan_.XCount(); ++i) {
        if (!plan_.IsInterchangeLine(i)) continue;
        JunctionPlan junction;
        junction.centre = {plan_.xLines[i].coord, 0, zH};
        junction.halfX = plan_.xLines[i].Width() * 0.5f;
        // The slip roads meet the avenue at `offset` from the centre and are 2.5 wide to each
        // side, so 3 covers them with 0.5 to spare. BuildGridSegments ends the avenue at this same
        // distance.
        junction.halfZ = offset + 3.0f;
        junction.arms.resize(6);
        const float cx = junction.centre.x, hx = junction.halfX, mouth = hx + InterchangeSetback;
        const float half = SlipRoadWidth * 0.5f;
        junction.pieces.push_back(Rect(cx - hx, zH - junction.halfZ, cx + hx, zH + junction.halfZ, 0));
        // One pass for each side of the highway, with a stub to the east and one to the west of
        // the avenue: four in all, one for each slip road.
        for (float side : {-1.0f, 1.0f}) {
            junction.pieces.push_back(
                Rect(cx + hx, zH + side * offset - half, cx + mouth, zH + side * offset + half, 0));
            junction.pieces.push_back(
                Rect(cx - mouth, zH + side * offset - half, cx - hx, zH + side * offset + half, 0));
        }
        interchangeJunction_[i] = static_cast<int>(junctions_.size());
        junctions_.push_back(std::move(junction));
    }
}

// ---------------------------------------------------------------- roads

int RoadNetworkBuilder::AddLane(int road, Vec3 p0, Vec3 p3, const Vec3* controls, int controlCount) {
    CityMap::Lane lane;
    lane.start = p0;
    lane.end = p3;
    lane.controlCount = static_cast<uint8_t>(controlCount);
    for (int c = 0; c < controlCount; ++c) lane.control[c] = controls[c];
    // Adding a lane may move the lanes of this road in memory, so a reference to one of them must
    // be taken again after each call. The returned index stays good.
    auto& lanes = map_.roads[road].lanes;
    lanes.push_back(std::move(lane));
    return static_cast<int>(lanes.size()) - 1;
}

// Links one way only: the entry goes to the lane being left, and the lane being entered knows
// nothing of it. Both lanes must already exist.
void RoadNetworkBuilder::Join(int fromRoad, int fromLane, int toRoad, int toLane) {
    map_.roads[fromRoad].lanes[fromLane].jointLanes.push_back({toRoad, toLane});
}
void RoadNetworkBuilder::Join(const LaneEnd& from, const LaneEnd& to) {
    Join(from.road, from.lane, to.road, to.lane);
}

// Lays one road with its forward lanes first and its backward lanes after them, plus the strip
// that shows it. In the returned ends, backwardStart lies at `to` and backwardEnd at `from`,
// because "start" and "end" follow the traffic and not the segment.
RoadNetworkBuilder::RoadEnds RoadNetworkBuilder::AddStraightRoad(Vec3 from, Vec3 to, const LaneLayout& layout,
                                                                 CityMap::StripKind kind) {
    const int road = static_cast<int>(map_.roads.size());
    map_.roads.emplace_back();
    const Vec3 heading = Normalized(to - from);
    const Vec3 right = RightOf(heading);
    const bool twoWay = layout.forward > 0 && layout.backward > 0;
    // Right-hand offset of lane k (0 = the rightmost) of a direction with n lanes.
    auto offset = [&](int n, int k) {
        // Two-way lanes are stacked outwards from the median. With three lanes of 3.5 and a median
        // of 1, lane 0 lies at 0.5 + 7 + 1.75 = 9.25 and lane 2 at 0.5 + 0 + 1.75 = 2.25.
        if (twoWay)
            return layout.median * 0.5f + layout.laneWidth * static_cast<float>(n - 1 - k) +
                   layout.laneWidth * 0.5f;
        // One-way lanes are centred on the line instead: three lanes of 3.5 lie at 3.5, 0 and
        // -3.5.
        return layout.laneWidth * (static_cast<float>(n - 1) * 0.5f - static_cast<float>(k));
    };
    RoadEnds ends;
    for (int k = 0; k < layout.forward; ++k) {
        const Vec3 shift = right * offset(layout.forward, k);
        const int lane = AddLane(road, from + shift, to + shift, nullptr, 0);
        ends.forwardStart.push_back({road, lane, from + shift, heading});
        ends.forwardEnd.push_back({road, lane, to + shift, heading});
    }
    for (int k = 0; k < layout.backward; ++k) {
        // The sign flips because right of a driver going back is left of the heading. Lane 0 is
        // thus the outermost lane in both directions, which the turns and the slip roads count on.
        const Vec3 shift = right * -offset(layout.backward, k);
        const int lane = AddLane(road, to + shift, from + shift, nullptr, 0);
        ends.backwardStart.push_back({road, lane, to + shift, heading * -1.0f});
        ends.backwardEnd.push_back({road, lane, from + shift, heading * -1.0f});
    }
    CityMap::RoadStrip strip;
    strip.kind = kind;
    strip.lanesPerDirection = static_cast<uint8_t>(std::max(layout.forward, layout.backward));
    strip.oneWay = !twoWay;
    // The final 1 leaves half a unit of paving outside each outer lane. Three lanes of 3.5 each
    // way with a median of 1 come to 21 + 1 + 1 = 23.
    strip.width =
        static_cast<float>(layout.forward + layout.backward) * layout.laneWidth + layout.median + 1.0f;
    strip.roadId = road;
    strip.points = {from, to};
    map_.strips.push_back(std::move(strip));
    return ends;
}

// Lays a segment whose `to` may lie past the +x or +z edge of the map. It is then cut at the edge,
// and the rest is laid from the opposite edge. Segments are expected to run along one axis, as
// just one of the two edges is handled for a call.
RoadNetworkBuilder::RoadEnds RoadNetworkBuilder::AddSegment(Vec3 from, Vec3 to, const LaneLayout& layout,
                                                            CityMap::StripKind kind) {
    const float half = map_.size * 0.5f;
    Vec3 shift{};
    float cut = -1;
    if (to.x > half) {
        shift = {map_.size, 0, 0};
        // Fraction of the way to the edge. On a map of 2000, a segment from x = 950 to 1050 gives
        // (1000 - 950) / 100 = 0.5, so the first road ends at 1000 and the second runs from -1000
        // to -950.
        cut = (half - from.x) / (to.x - from.x);
    } else if (to.z > half) {
        shift = {0, 0, map_.size};
        cut = (half - from.z) / (to.z - from.z);
    }
    // A segment that ends exactly on the edge also comes here and stays whole, since the tests
    // above are strict.
    if (cut < 0) return AddStraightRoad(from, to, layout, kind);
    const Vec3 seam = Lerp(from, to, cut);
    RoadEnds first = AddStraightRoad(from, seam, layout, kind);
    RoadEnds second = AddStraightRoad(seam - shift, to - shift, layout, kind);
    for (size_t k = 0; k < first.forwardEnd.size(); ++k) Join(first.forwardEnd[k], second.forwardStart[k]);
    // Backward traffic enters the second half first, so its joints run from the second road to the
    // first.
    for (size_t k = 0; k < second.backwardEnd.size(); ++k)
        Join(second.backwardEnd[k], first.backwardStart[k]);
    // The outer ends of the pair, so callers can attach it as if it were one road. Its starts and
    // ends now name different roads, which is how AddLaneChanges recognises a cut segment.
    return {first.forwardStart, second.forwardEnd, second.backwardStart, first.backwardEnd};
}

// A one-way road holding a single cubic lane, whose index is therefore 0; BuildHighway relies on
// that in its joints. The strip is sampled from the same curve, so paving and lane coincide.
int RoadNetworkBuilder::AddCurvedSingleLaneRoad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, CityMap::StripKind kind) {
    const int road = static_cast<int>(map_.roads.size());
    map_.roads.emplace_back();
    const Vec3 controls[2] = {p1, p2};
    AddLane(road, p0, p3, controls, 2);
    CityMap::RoadStrip strip;
    strip.kind = kind;
    strip.lanesPerDirection = 1;
    strip.oneWay = true;
    strip.width = SlipRoadWidth;
    strip.roadId = road;
    const Vec3 p[4] = {p0, p1, p2, p3};
    for (int s = 0; s <= StripSamples; ++s)
        strip.points.push_back(CubicPoint(p, static_cast<float>(s) / StripSamples));
    map_.strips.push_back(std::move(strip));
    return road;
}

// At the `from` end, forward lanes leave the junction and backward lanes arrive at it. AttachEnd
// is the mirror image for the `to` end.
void RoadNetworkBuilder::AttachStart(Arm& arm, const RoadEnds& ends) {
    arm.outgoing.insert(arm.outgoing.end(), ends.forwardStart.begin(), ends.forwardStart.end());
    arm.incoming.insert(arm.incoming.end(), ends.backwardEnd.begin(), ends.backwardEnd.end());
}
void RoadNetworkBuilder::AttachEnd(Arm& arm, const RoadEnds& ends) {
    arm.incoming.insert(arm.incoming.end(), ends.forwardEnd.begin(), ends.forwardEnd.end());
    arm.outgoing.insert(arm.outgoing.end(), ends.backwardStart.begin(), ends.backwardStart.end());
}

void RoadNetworkBuilder::BuildGridSegments() {
    const int xCount = plan_.XCount(), zCount = plan_.ZCount();
    const float size = map_.size;
    auto layoutOf = [](const StreetLine& line) {
        return LaneLayout{line.lanesForward, line.lanesBackward, line.laneWidth, line.median};
    };
    auto kindOf = [](const StreetLine& line) {
        return line.avenue ? CityMap::StripKind::Avenue : CityMap::StripKind::Street;
    };
    // Fills only the entries added since the last call, so one call tags all roads the segment
    // just made, whether one, two halves at the seam or the parts on both sides of an interchange.
    // It has to follow each segment directly, or roads of another line would take its code.
    auto markLine = [&](int code) { roadLine_.resize(map_.roads.size(), code); };
    // Segments along x-lines (driving along z).
    for (int i = 0; i < xCount; ++i) {
        const StreetLine& line = plan_.xLines[i];
        for (int j = 0; j < zCount; ++j) {
            if (!plan_.XSegment(i, j)) continue;
            const int next = (j + 1) % zCount;
            const float zFrom = plan_.zLines[j].coord + MouthAlongZ(i, j);
            const float zTo = plan_.zLines[next].coord + (next == 0 ? size : 0) - MouthAlongZ(i, next);
            // These references stay valid because junctions_ no longer grows once planning is
            // done.
            Arm& startArm = junctions_[GridJunction(i, j)].arms[North];
            Arm& endArm = junctions_[GridJunction(i, next)].arms[South];
            // In the highway's cell an interchange avenue is laid as two segments, with the
            // interchange junction between them. The south part ends at its AvenueSouth arm and
            // the north part starts at AvenueNorth, so through traffic passes over junction lanes.
            if (j == plan_.recipe().highwayCell && interchangeJunction_[i] >= 0) {
                JunctionPlan& interchange = junctions_[interchangeJunction_[i]];
                const float zH = interchange.centre.z, b = interchange.halfZ;
                const RoadEnds south =
                    AddSegment({line.coord, 0, zFrom}, {line.coord, 0, zH - b}, layoutOf(line), kindOf(line));
                const RoadEnds north =
                    AddSegment({line.coord, 0, zH + b}, {line.coord, 0, zTo}, layoutOf(line), kindOf(line));
                AttachStart(startArm, south);
                AttachEnd(interchange.arms[AvenueSouth], south);
                AttachStart(interchange.arms[AvenueNorth], north);
                AttachEnd(endArm, north);
                markLine(2 * i);
                continue;
            }
            const RoadEnds ends =
                AddSegment({line.coord, 0, zFrom}, {line.coord, 0, zTo}, layoutOf(line), kindOf(line));
            AttachStart(startArm, ends);
            AttachEnd(endArm, ends);
            markLine(2 * i);
        }
    }
    // Segments along z-lines (driving along x); over the river they are bridges.
    for (int j = 0; j < zCount; ++j) {
        const StreetLine& line = plan_.zLines[j];
        for (int i = 0; i < xCount; ++i) {
            if (!plan_.ZSegment(j, i)) continue;
            const int next = (i + 1) % xCount;
            const float xFrom = plan_.xLines[i].coord + MouthAlongX(i, j);
            const float xTo = plan_.xLines[next].coord + (next == 0 ? size : 0) - MouthAlongX(next, j);
            // Only the strip kind changes; lanes and joints are the same as on an ordinary street.
            const bool bridge = plan_.Cell(i, j) == CellKind::River;
            const RoadEnds ends = AddSegment({xFrom, 0, line.coord}, {xTo, 0, line.coord}, layoutOf(line),
                                             bridge ? CityMap::StripKind::Bridge : kindOf(line));
            AttachStart(junctions_[GridJunction(i, j)].arms[East], ends);
            AttachEnd(junctions_[GridJunction(next, j)].arms[West], ends);
            markLine(2 * j + 1);
        }
    }
}

// Adds, to a road that already has its straight lanes, a curve from each lane's start to the end
// of each neighbouring lane. The four lists must have equal lane counts and order. Three lanes get
// 4 such curves: 0 to 1, 1 to 0, 1 to 2 and 2 to 1.
void RoadNetworkBuilder::AddLaneChanges(const std::vector<LaneEnd>& starts, const std::vector<LaneEnd>& ends,
                                        const std::vector<LaneEnd>& feeders,
                                        const std::vector<LaneEnd>& continuations) {
    const int lanes = static_cast<int>(starts.size());
    // A road cut at the seam has its two halves' ends in `starts` and `ends`: only whole roads drift.
    if (starts.empty() || starts.front().road != ends.front().road) return;
    for (int from = 0; from < lanes; ++from) {
        for (int to : {from - 1, from + 1}) {
            if (to < 0 || to >= lanes) continue;
            const Vec3 p0 = starts[from].position, p3 = ends[to].position, heading = starts[from].heading;
            const float third = PlanarLength(p3 - p0) / 3;
            // Both controls lie along the heading, so the curve leaves and arrives parallel to the
            // road and meets the adjoining lanes without a kink.
            const Vec3 controls[2] = {p0 + heading * third, p3 - heading * third};
            const int lane = AddLane(starts[from].road, p0, p3, controls, 2);
            // Entered from the road before in the old lane and left into the road after in the new
            // one. A vehicle thus chooses to drift where two roads meet, not midway.
            Join(feeders[from].road, feeders[from].lane, starts[from].road, lane);
            Join(starts[from].road, lane, continuations[to].road, continuations[to].lane);
        }
    }
}

// Lays the highway as a closed ring of short roads at deck height, links them both ways round,
// then adds four slip roads for each interchange. The interchange junctions must be planned
// already, since the slip roads end in their arms.
void RoadNetworkBuilder::BuildHighway() {
    const CityRecipe& recipe = plan_.recipe();
    const float size = map_.size, half = size * 0.5f, zH = plan_.HighwayZ(), H = DeckHeight;
    const float reach = recipe.PitchX() + 15.0f;  // slip roads leave and join one block beyond the avenue
    // Cut points: where slip roads leave and join, then evenly between them for short roads.
    std::vector<float> keys;
    for (int line : recipe.interchangeLines) {
        keys.push_back(plan_.xLines[line].coord - reach);
        keys.push_back(plan_.xLines[line].coord + reach);
    }
    keys.push_back(-half);  // a cut at the seam, so no highway road is cut short there
    std::sort(keys.begin(), keys.end());
    std::vector<float> cuts;
    for (size_t k = 0; k < keys.size(); ++k) {
        const float from = keys[k];
        // The last stretch runs on across the edge to the first key, one map size further, which
        // closes the ring.
        const float to = k + 1 < keys.size() ? keys[k + 1] : keys[0] + size;
        // No piece is longer than 130: a gap of 300 gives ceil(2.31) = 3 pieces of 100. The lower
        // bound of 1 keeps the key itself as a cut.
        const int pieces = std::max(1, static_cast<int>(std::ceil((to - from) / 130.0f)));
        for (int p = 0; p < pieces; ++p)
            cuts.push_back(Wrap(from + (to - from) * static_cast<float>(p) / pieces, size));
    }
    // Sorted again because wrapping can move a cut to the other end of the list. From here on
    // roads[k] is the road that starts at cuts[k].
    std::sort(cuts.begin(), cuts.end());
    const LaneLayout layout{recipe.highwayLanes, recipe.highwayLanes, 3.5f, 1.0f};
    std::vector<RoadEnds> roads;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const float to = k + 1 < cuts.size() ? cuts[k + 1] : cuts[0] + size;
        roads.push_back(AddSegment({cuts[k], H, zH}, {to, H, zH}, layout, CityMap::StripKind::Highway));
    }
    const size_t count = roads.size();
    for (size_t k = 0; k < count; ++k) {
        const RoadEnds& here = roads[k];
        const RoadEnds& next = roads[(k + 1) % count];
        for (size_t l = 0; l < here.forwardEnd.size(); ++l) Join(here.forwardEnd[l], next.forwardStart[l]);
        // Backward traffic goes round the ring the other way, from the higher index to the lower.
        for (size_t l = 0; l < next.backwardEnd.size(); ++l) Join(next.backwardEnd[l], here.backwardStart[l]);
    }
    // The only ways on and off are the outer lanes: every highway road also lets traffic drift one lane
    // over along its length, so the inner lanes are reached and left again.
    for (size_t k = 0; k < count; ++k) {
        const RoadEnds& previous = roads[(k + count - 1) % count];
        const RoadEnds& here = roads[k];
        const RoadEnds& next = roads[(k + 1) % count];
        AddLaneChanges(here.forwardStart, here.forwardEnd, previous.forwardEnd, next.forwardStart);
        // For backward traffic the road after this one is the feeder and the road before it the
        // continuation, hence the swap.
        AddLaneChanges(here.backwardStart, here.backwardEnd, next.backwardEnd, previous.backwardStart);
    }
    // Finds the road index by its start. Each slip road key is itself a cut, wrapped in the same
    // way, so a match is there to be found; the tolerance avoids an exact comparison of floats.
    auto roadStartingAt = [&](float x) {
        for (size_t k = 0; k < cuts.size(); ++k) {
            if (std::fabs(cuts[k] - x) < 0.01f) return k;
        }
        return size_t{0};
    };
    const float offset = plan_.SlipRoadOffset();
    for (int line : recipe.interchangeLines) {
        JunctionPlan& junction = junctions_[interchangeJunction_[line]];
        const float c = junction.centre.x, mouth = junction.halfX + InterchangeSetback;
        const size_t west = roadStartingAt(Wrap(c - reach, size));  // the road starting where the
        const size_t east = roadStartingAt(Wrap(c + reach, size));  // slip roads leave or join
        // A slip road leaves or joins at the point where two highway roads meet. At the western
        // point its traffic uses the road that ends there, at the eastern point the road that
        // starts there.
        const RoadEnds& beforeWest = roads[(west + count - 1) % count];
        const RoadEnds& fromEast = roads[east];
        // Eastbound (+x, on the -z side): off before the avenue, on after it.
        {
            // Index 0 is the outermost lane, the one next to the slip road.
            const LaneEnd& diverge = beforeWest.forwardEnd[0];
            const Vec3 p0 = diverge.position, p3{c - mouth, 0, zH - offset};
            // A plain difference without wrapping, so the interchange and its slip road points
            // need to lie on the same side of the map seam.
            const float length = p3.x - p0.x;
            // The first control stays at deck height and the second at ground level, so the slope
            // eases in and out. The second also shares z with p3, so the lane arrives heading
            // straight along +x, as the arm entry below states.
            const int road = AddCurvedSingleLaneRoad(p0, {p0.x + 0.35f * length, H, zH - offset},
                                                     {p3.x - 0.35f * length, 0, zH - offset}, p3,
                                                     CityMap::StripKind::SlipRoad);
            // The outer lane keeps its joint to the next highway road, so this is a second choice
            // at its end and not a replacement.
            Join(diverge.road, diverge.lane, road, 0);
            junction.arms[EastboundOff].incoming.push_back({road, 0, p3, {1, 0, 0}});
        }
        {
            // The on-ramp reverses the height profile: level at the ground first, then up to the
            // deck, ending on the outer lane's start.
            const LaneEnd& merge = fromEast.forwardStart[0];
            const Vec3 p0{c + mouth, 0, zH - offset}, p3 = merge.position;
            const float length = p3.x - p0.x;
            const int road = AddCurvedSingleLaneRoad(p0, {p0.x + 0.35f * length, 0, zH - offset},
                                                     {p3.x - 0.35f * length, H, zH - offset}, p3,
                                                     CityMap::StripKind::SlipRoad);
            Join(road, 0, merge.road, merge.lane);
            junction.arms[EastboundOn].outgoing.push_back({road, 0, p0, {1, 0, 0}});
        }
        // Westbound (-x, on the +z side): off before the avenue (east of it), on after it (west).
        {
            // Backward lanes end where their road starts, so the westbound exit at the eastern
            // point comes from the same road that takes the eastbound entry.
            const LaneEnd& diverge = fromEast.backwardEnd[0];
            const Vec3 p0 = diverge.position, p3{c + mouth, 0, zH + offset};
            const float length = p0.x - p3.x;
            const int road = AddCurvedSingleLaneRoad(p0, {p0.x - 0.35f * length, H, zH + offset},
                                                     {p3.x + 0.35f * length, 0, zH + offset}, p3,
                                                     CityMap::StripKind::SlipRoad);
            Join(diverge.road, diverge.lane, road, 0);
            junction.arms[WestboundOff].incoming.push_back({road, 0, p3, {-1, 0, 0}});
        }
        {
            // The westbound entry likewise uses the start of the backward lanes, which lies at the
            // western end point of the road before.
            const LaneEnd& merge = beforeWest.backwardStart[0];
            const Vec3 p0{c - mouth, 0, zH + offset}, p3 = merge.position;
            const float length = p0.x - p3.x;
            const int road = AddCurvedSingleLaneRoad(p0, {p0.x - 0.35f * length, 0, zH + offset},
                                                     {p3.x + 0.35f * length, H, zH + offset}, p3,
                                                     CityMap::StripKind::SlipRoad);
            Join(road, 0, merge.road, merge.lane);
            junction.arms[WestboundOn].outgoing.push_back({road, 0, p0, {-1, 0, 0}});
        }
    }
}

// ---------------------------------------------------------------- junction lanes

void RoadNetworkBuilder::BuildJunctionLanes(const JunctionPlan& junction, int intersectionId) {
    const int road = static_cast<int>(map_.roads.size());
    map_.roads.emplace_back();
    map_.roads[road].intersectionId = intersectionId;
    enum class Turn { Straight, Right, Left };
    struct Target {
        int arm;
        Turn turn;
    };
    // Adds a lane from one lane end to another and joins it at both ends. Its shape is a quadratic
    // when the two headings meet at a corner, a cubic for a sideways shift and a straight line
    // otherwise.
    auto addMovement = [&](const LaneEnd& in, const LaneEnd& out, Turn turn) {
        const Vec3 p0 = in.position, p3 = out.position, h0 = in.heading, h3 = out.heading;
        Vec3 controls[2];
        int controlCount = 0;
        const float denominator = Cross2(h0, h3);
        const Vec3 d = p3 - p0;
        const float distance = PlanarLength(d);
        if (std::fabs(denominator) > 0.2f) {
            // s and u are the distances from the entry to the corner and from the corner to the
            // exit. Entering at (0, 0) along +z and leaving at (10, 10) along +x gives s = u = 10
            // and a control at (0, 10).
            const float s = Cross2(d, h3) / denominator;
            const float u = Cross2(h0, d) / denominator;
            // A corner behind the entry or beyond the exit would make the curve double back, so
            // such pairs go on to the cubic below.
            if (s > 0.5f && u > 0.5f) {
                controls[0] = p0 + h0 * s;
                controls[0].y = (p0.y + p3.y) * 0.5f;
                controlCount = 1;
            }
        }
        // For a unit heading this is how far the exit lies to the side. Within 0.05 the lane
        // counts as straight and needs no controls.
        if (controlCount == 0 && std::fabs(Cross2(h0, d)) > 0.05f) {
            controls[0] = p0 + h0 * (distance / 3);
            controls[1] = p3 - h3 * (distance / 3);
            controlCount = 2;
        }
        const int lane = AddLane(road, p0, p3, controls, controlCount);
        // Looked up after AddLane, which may have moved the lanes. The joins below only extend the
        // joint lists inside lanes, so the reference holds.
        CityMap::Lane& created = map_.roads[road].lanes[lane];
        // Left turns wait for the junction to clear. Right turns are flagged so that FindOverlaps
        // leaves them out of the other lanes' lists.
        created.waitForClearIntersection = turn == Turn::Left;
        created.dontWaitForThisLane = turn == Turn::Right;
        Join(in.road, in.lane, road, lane);
        Join(road, lane, out.road, out.lane);
    };
    const int armCount = static_cast<int>(junction.arms.size());
    for (int a = 0; a < armCount; ++a) {
        const Arm& from = junction.arms[a];
        if (from.incoming.empty()) continue;
        const Vec3 headingIn = from.incoming.front().heading;
        std::vector<Target> targets;
        for (int o = 0; o < armCount; ++o) {
            const Arm& to = junction.arms[o];
            // An arm without outgoing lanes, such as an off-ramp or the absent arm of a
            // T-junction, cannot be a destination.
            if (o == a || to.outgoing.empty()) continue;
            const Vec3 headingOut = to.outgoing.front().heading;
            const float cosine = Dot(headingIn, headingOut);
            // A cosine of -0.5 is a change of heading by 120 degrees; sharper ones are dropped.
            if (cosine < -0.5f) continue;  // no U-turns
            // Up to about 35 degrees counts as straight on. Beyond that the sign of Cross2 gives
            // the side.
            const Turn turn = cosine > 0.82f ? Turn::Straight
                                             : (Cross2(headingIn, headingOut) < 0 ? Turn::Right : Turn::Left);
            targets.push_back({o, turn});
        }
        const int n = static_cast<int>(from.incoming.size());
        // Wide approaches turn from two lanes. Turning lanes share out the lanes of the road they turn
        // into, nearest side first, so every lane of every road can be entered and left.
        const int turnLanes = n >= 3 ? 2 : 1;
        auto movements = [&](const Target& target, int k) {
            const Arm& to = junction.arms[target.arm];
            const int m = static_cast<int>(to.outgoing.size());
            const bool left = target.turn == Turn::Left;
            const int fromSide = left ? n - 1 - k : k;  // turning lanes counted from the side they turn to
            if (target.turn == Turn::Straight || fromSide >= turnLanes) {
                addMovement(from.incoming[k], to.outgoing[std::min(k, m - 1)], target.turn);
                return;
            }
            // With three lanes to enter and two turning lanes the share is 1: the nearest turning
            // lane takes lane 0 and the second takes 1 and 2, since the last one also gets the
            // remainder. For a left turn the same numbers count from the left. With one lane to
            // enter, both turn into it.
            const int share = std::max(1, m / turnLanes);
            const int first = std::min(fromSide * share, m - 1);
            const int last = fromSide == turnLanes - 1 ? m - 1 : first + share - 1;
            for (int o = first; o <= last; ++o)
                addMovement(from.incoming[k], to.outgoing[left ? m - 1 - o : o], target.turn);
        };
        for (int k = 0; k < n; ++k) {
            bool moved = false;
            for (const Target& target : targets) {
                // Lane 0 is the rightmost, so right turns use the lowest indices and left turns
                // the highest. A single-lane approach satisfies both and may go every way.
                const bool allowed = target.turn == Turn::Straight ||
                                     (target.turn == Turn::Right && k < turnLanes) ||
                                     (target.turn == Turn::Left && k >= n - turnLanes);
                if (!allowed) continue;
                movements(target, k);
                moved = true;
            }
            if (moved) continue;
            // A middle lane with nowhere straight to go turns the way its side of the road does.
            const Turn preferred = k < n / 2 ? Turn::Right : Turn::Left;
            for (Turn turn : {preferred, preferred == Turn::Right ? Turn::Left : Turn::Right}) {
                for (const Target& target : targets) {
                    if (target.turn != turn) continue;
                    const Arm& to = junction.arms[target.arm];
                    addMovement(from.incoming[k],
                                to.outgoing[std::min(k, static_cast<int>(to.outgoing.size()) - 1)], turn);
                    moved = true;
                }
                if (moved) break;
            }
        }
    }
}

// Fills, for each lane of a junction road, the lists of lanes it may conflict with. Call it once
// the road has all its lanes, because the entries are lane indices and new lanes would not be
// considered.
void RoadNetworkBuilder::FindOverlaps(int road) {
    auto& lanes = map_.roads[road].lanes;
    const int count = static_cast<int>(lanes.size());
    std::vector<std::vector<Vec3>> samples(count);
    for (int l = 0; l < count; ++l) {
        for (int s = 0; s <= OverlapSamples; ++s)
            samples[l].push_back(LanePoint(lanes[l], static_cast<float>(s) / OverlapSamples));
    }
    auto near = [](Vec3 a, Vec3 b) { return PlanarLength(a - b) < 0.1f; };
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            // Lanes marked not to wait are ignored by the others; lanes from one stop line do not conflict.
            if (a == b || lanes[b].dontWaitForThisLane || near(lanes[a].start, lanes[b].start)) continue;
            // Lanes that end together conflict at the very end, so they get 1 without a search;
            // their sampled lines may only touch there.
            float at = near(lanes[a].end, lanes[b].end) ? 1.0f : FirstCrossing(samples[a], samples[b]);
            if (at < 0) continue;
            // `at` is measured along lane a, so the same pair can fall in different halves for its
            // two lanes. A crossing at 0.3 goes to the start list, one at exactly 0.5 to the end
            // list.
            auto& list = at < 0.5f ? lanes[a].startOverlappingLanes : lanes[a].endOverlappingLanes;
            list.push_back({road, b});
        }
    }
}

// ---------------------------------------------------------------- baking

void RoadNetworkBuilder::BakeLanes() {
    for (CityMap::Road& road : map_.roads) {
        for (CityMap::Lane& lane : road.lanes) {
            if (lane.controlCount == 0) {
                // A straight lane is measured exactly, including any difference in height.
                lane.length = Length(lane.end - lane.start);
            } else {
                // Summed over the samples at t = 0 .. 0.9, the way the runtime measures with accuracy 10.
                float length = 0;
                Vec3 last = LanePoint(lane, 0);
                for (int i = 1; i < 10; ++i) {
                    const Vec3 point = LanePoint(lane, static_cast<float>(i) / 10);
                    length += Length(point - last);
                    last = point;
                }
                lane.length = length;
            }
            for (int k = 0; k < CityMap::CachedDirCount; ++k) {
                // Entry k holds the direction at t = k / 10; LaneVelocity clamps t, so entries
                // past the tenth step repeat the direction at the end.
                lane.cachedDir[k] = LookRotation(LaneVelocity(lane, static_cast<float>(k) / 10));
            }
        }
    }
}

// Builds the mesh from strips and junction pieces, not from lanes. Junction roads have no strip,
// so their surface comes from the pieces alone.
void RoadNetworkBuilder::BuildNavigation() {
    auto addQuad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        // Each quad brings its own four vertices, so neighbours share edges by position only. The
        // base must be read before inserting, as it is the index of the first new vertex.
        const auto base = static_cast<uint32_t>(map_.navVertices.size());
        map_.navVertices.insert(map_.navVertices.end(), {a, b, c, d});
        map_.navIndices.insert(map_.navIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (const CityMap::RoadStrip& strip : map_.strips) {
        // A straight road has two points and gives one quad. A strip with fewer than two points
        // would give none.
        for (size_t p = 0; p + 1 < strip.points.size(); ++p) {
            const Vec3 from = strip.points[p], to = strip.points[p + 1];
            const Vec3 side = RightOf(to - from) * (strip.width * 0.5f);
            addQuad(from - side, from + side, to + side, to - side);
        }
    }
    for (const CityMap::Junction& junction : map_.junctions) {
        for (const CityMap::Quad& piece : junction.pieces)
            addQuad(piece.corners[0], piece.corners[1], piece.corners[2], piece.corners[3]);
    }
}

}  // namespace citygen
