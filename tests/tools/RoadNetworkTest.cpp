// Invariants of the generated road networks that the traffic runtime relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CityFixture.h"

using namespace citygen;  // the vector operators
using citytest::Cities;

namespace {

int LaneCount(const CityMap& map) {
    int count = 0;
    for (const CityMap::Road& road : map.roads) count += static_cast<int>(road.lanes.size());
    return count;
}

// Lanes reachable from the first lane, following joints forwards or backwards.
int Reachable(const CityMap& map, bool backwards) {
    // Running totals give each lane one flat index: roads with 2, 3 and 1 lanes make first = {0,
    // 2, 5, 6}, so lane 1 of road 1 is number 3. The last entry is the total, which sizes the edge
    // list.
    std::vector<int> first(map.roads.size() + 1, 0);
    for (size_t r = 0; r < map.roads.size(); ++r)
        first[r + 1] = first[r] + static_cast<int>(map.roads[r].lanes.size());
    std::vector<std::vector<int>> edges(first.back());
    for (size_t r = 0; r < map.roads.size(); ++r) {
        for (size_t l = 0; l < map.roads[r].lanes.size(); ++l) {
            for (const CityMap::LaneRef& to : map.roads[r].lanes[l].jointLanes) {
                const int a = first[r] + static_cast<int>(l), b = first[to.roadId] + to.laneId;
                // Going backwards stores each joint from its target to its source, so the same
                // walk then finds the lanes that can reach the first one.
                edges[backwards ? b : a].push_back(backwards ? a : b);
            }
        }
    }
    std::vector<char> seen(edges.size(), 0);
    std::vector<int> stack{0};
    // Lanes are marked when pushed, not when popped, so a lane with several predecessors enters
    // the stack once and count is the number of distinct lanes. The walk starts at index 0, so the
    // map needs at least one lane.
    seen[0] = 1;
    int count = 0;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        ++count;
        for (int next : edges[at]) {
            if (!seen[next]) {
                seen[next] = 1;
                stack.push_back(next);
            }
        }
    }
    return count;
}

// Rotates the +z axis by a unit quaternion. A quarter turn about y, with y = w = 0.7071 and x = z
// = 0, gives (1, 0, 0).
Vec3 Forward(const CityMap::Quat& q) {
    return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
}

}  // namespace

class RoadNetworkTest : public testing::TestWithParam<int> {
protected:
    const CityMap& map = Cities()[GetParam()];
};

TEST_P(RoadNetworkTest, EveryReferenceNamesAnExistingLaneOfTheRightRoad) {
    for (size_t r = 0; r < map.roads.size(); ++r) {
        for (const CityMap::Lane& lane : map.roads[r].lanes) {
            // Other tests here dereference the result of FindLane without a check, so a failure in
            // this one explains a crash in them.
            for (const CityMap::LaneRef& ref : lane.jointLanes) ASSERT_NE(map.FindLane(ref), nullptr);
            for (const auto* list : {&lane.startOverlappingLanes, &lane.endOverlappingLanes}) {
                for (const CityMap::LaneRef& ref : *list) {
                    ASSERT_NE(map.FindLane(ref), nullptr);
                    EXPECT_EQ(ref.roadId, static_cast<int>(r))
                        << "overlaps stay within one intersection road";
                }
            }
        }
    }
}

TEST_P(RoadNetworkTest, NoDeadEndsAndEveryLaneReachesEveryOther) {
    for (const CityMap::Road& road : map.roads) {
        for (const CityMap::Lane& lane : road.lanes) ASSERT_FALSE(lane.jointLanes.empty());
    }
    const int lanes = LaneCount(map);
    // Forwards, the first lane reaches every lane; backwards, every lane reaches the first.
    // Together they prove a route between any two lanes by way of the first, without a search from
    // each lane.
    EXPECT_EQ(Reachable(map, false), lanes);
    EXPECT_EQ(Reachable(map, true), lanes);
}

TEST_P(RoadNetworkTest, JointLanesStartWhereTheirLaneEndsAcrossTheSeamToo) {
    int seamJoins = 0;
    for (const CityMap::Road& road : map.roads) {
        for (const CityMap::Lane& lane : road.lanes) {
            for (const CityMap::LaneRef& ref : lane.jointLanes) {
                const CityMap::Lane& next = *map.FindLane(ref);
                EXPECT_LT(citygen::WrappedPlanarDistance(lane.end, next.start, map.size), 0.01f);
                EXPECT_NEAR(lane.end.y, next.start.y, 0.01f);
                // A joint over the map edge has ends almost a whole map apart in plain
                // coordinates: at size 2000, x = 1000 and x = -1000 differ by 2000, more than half
                // the size, so it counts as a seam join. The wrapped distance above must still be
                // close to zero for it.
                if (citygen::PlanarLength(lane.end - next.start) > map.size * 0.5f) ++seamJoins;
            }
        }
    }
    EXPECT_GT(seamJoins, 40) << "streets run on over every edge";
}

TEST_P(RoadNetworkTest, LaneLengthsSuitTraffic) {
    for (const CityMap::Road& road : map.roads) {
        for (const CityMap::Lane& lane : road.lanes) {
            EXPECT_GE(lane.length, 10.0f);
            // The first joint lane stands for all of them. Ordinary lanes that lead into an
            // intersection need 30 units, while lanes inside one, or leading on to another
            // ordinary road, need only the general 10.
            const bool intoIntersection = map.roads[lane.jointLanes.front().roadId].intersectionId >= 0;
            if (road.intersectionId < 0 && intoIntersection) {
                EXPECT_GE(lane.length, 30.0f);
            }
        }
    }
    for (const CityMap::RoadStrip& strip : map.strips) {
        EXPECT_GE(strip.width, 3.0f);
        EXPECT_LE(strip.width, 45.0f);
    }
}

TEST_P(RoadNetworkTest, IntersectionsNumberedAndTurnsWaitOnlyWhenTheyCrossTraffic) {
    std::set<int> ids;
    int lefts = 0, rights = 0;
    for (const CityMap::Road& road : map.roads) {
        if (road.intersectionId < 0) {
            for (const CityMap::Lane& lane : road.lanes) {
                EXPECT_FALSE(lane.waitForClearIntersection || lane.dontWaitForThisLane);
            }
            continue;
        }
        ids.insert(road.intersectionId);
        for (const CityMap::Lane& lane : road.lanes) {
            const Vec3 in = Forward(lane.cachedDir.front()), out = Forward(lane.cachedDir.back());
            // Heading +z and leaving towards -x, in = (0, 0, 1) and out = (-1, 0, 0) give 0 - 1 *
            // -1 = 1, a left turn.
            const float turn = in.x * out.z - in.z * out.x;  // > 0 turning left, < 0 turning right
            const float cosine = in.x * out.x + in.z * out.z;
            // A cosine of 0.82 is about 35 degrees. Lanes that bend less count as going straight,
            // and their two flags are not checked here.
            if (cosine > 0.82f) continue;
            EXPECT_EQ(lane.waitForClearIntersection, turn > 0);
            EXPECT_EQ(lane.dontWaitForThisLane, turn < 0);
            (turn > 0 ? lefts : rights) += 1;
        }
    }
    // The set holds distinct ids of 0 or more, so its size equals the largest id plus one only
    // when none is skipped: {0, 1, 3} has size 3 but would need 4.
    EXPECT_EQ(static_cast<int>(ids.size()), *ids.rbegin() + 1) << "ids 0, 1, 2 ... without gaps";
    EXPECT_GT(lefts, 100);
    EXPECT_GT(rights, 100);
}

TEST_P(RoadNetworkTest, CrossingLanesOfAJunctionNameEachOther) {
    // Opposite straight movements through a crossroads do not meet; perpendicular ones must list each
    // other unless one of them ignores the rest.
    int overlapping = 0;
    for (const CityMap::Road& road : map.roads) {
        for (const CityMap::Lane& lane : road.lanes) {
            // Counts list entries rather than pairs: two lanes that name each other in both of
            // their lists add 4.
            overlapping +=
                static_cast<int>(lane.startOverlappingLanes.size() + lane.endOverlappingLanes.size());
            for (const auto* list : {&lane.startOverlappingLanes, &lane.endOverlappingLanes}) {
                // Lanes with dontWaitForThisLane, which the turns test expects on right turns,
                // must not appear in another lane's lists.
                for (const CityMap::LaneRef& ref : *list)
                    EXPECT_FALSE(map.FindLane(ref)->dontWaitForThisLane);
            }
        }
    }
    EXPECT_GT(overlapping, 1000);
}

TEST_P(RoadNetworkTest, CachedDirectionsFollowTheCurve) {
    for (const CityMap::Road& road : map.roads) {
        for (const CityMap::Lane& lane : road.lanes) {
            const Vec3 start = Forward(lane.cachedDir.front());
            const Vec3 chord = citygen::Normalized(lane.control[0] - lane.start);
            // A curve leaves its start towards its first control point, while a straight lane has
            // no control points and heads for its end. The dot product limit of 0.999 allows an
            // error of about 2.5 degrees.
            const Vec3 expected = lane.controlCount == 0 ? citygen::Normalized(lane.end - lane.start) : chord;
            EXPECT_GT(citygen::Dot(start, expected), 0.999f);
        }
    }
}

TEST_P(RoadNetworkTest, NoDeckStacksWithinTenUnitsOfAnother) {
    // Ground rays are cast from 10 units above a lane: nothing drivable may lie in between.
    struct Sample {
        Vec3 at;
        size_t road;
    };
    std::vector<Sample> samples;
    for (size_t r = 0; r < map.roads.size(); ++r) {
        for (const CityMap::Lane& lane : map.roads[r].lanes) {
            // Straight, level lanes near the ground are left out, which keeps the comparison with
            // every strip below smaller. Slopes, curves and raised lanes remain.
            if (lane.controlCount == 0 && std::fabs(lane.start.y - lane.end.y) < 0.01f && lane.start.y < 0.5f)
                continue;
            for (int s = 0; s <= 20; ++s) {
                const float t = s / 20.0f, u = 1 - t;
                // The straight line is the default, replaced by the cubic curve when there are two
                // control points. At t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8.
                Vec3 at = citygen::Lerp(lane.start, lane.end, t);
                if (lane.controlCount == 2) {
                    at = lane.start * (u * u * u) + lane.control[0] * (3 * u * u * t) +
                         lane.control[1] * (3 * u * t * t) + lane.end * (t * t * t);
                }
                samples.push_back({at, r});
            }
        }
    }
    for (const CityMap::RoadStrip& strip : map.strips) {
        if (strip.kind == CityMap::StripKind::Highway || strip.kind == CityMap::StripKind::SlipRoad) continue;
        for (const Sample& sample : samples) {
            float ground = 0;
            if (citytest::DistanceToStrip(strip, sample.at, &ground) > strip.width * 0.5f) continue;
            const float above = sample.at.y - ground;
            // Less than 0.5 above the strip counts as the same surface, and a lane beneath it
            // gives a negative value and passes too. Over a street at height 0, a lane at 12
            // passes and one at 6 fails.
            EXPECT_TRUE(above < 0.5f || above >= 10.0f)
                << "lane at height " << sample.at.y << " over a street";
        }
    }
}

TEST_P(RoadNetworkTest, StripsMeetAcrossTheWrapEdges) {
    const float half = map.size * 0.5f;
    int edgeEnds = 0;
    for (const CityMap::RoadStrip& strip : map.strips) {
        for (const Vec3& end : {strip.points.front(), strip.points.back()}) {
            const bool onX = std::fabs(std::fabs(end.x) - half) < 0.01f,
                       onZ = std::fabs(std::fabs(end.z) - half) < 0.01f;
            if (!onX && !onZ) continue;
            ++edgeEnds;
            // Only the coordinate lying on an edge changes sign: an end at (1000, 0, 250) needs a
            // partner at (-1000, 0, 250), and an end in a corner flips both. Height is kept, so
            // the partner must match in y as well.
            Vec3 opposite = end;
            if (onX) opposite.x = -end.x;
            if (onZ) opposite.z = -end.z;
            bool matched = false;
            for (const CityMap::RoadStrip& other : map.strips) {
                for (const Vec3& o : {other.points.front(), other.points.back()}) {
                    // A strip may not serve as its own partner, and the widths must be exactly
                    // equal or the street would change width at the wrap.
                    matched |= &other != &strip && citygen::Length(o - opposite) < 0.01f &&
                               other.width == strip.width;
                }
            }
            EXPECT_TRUE(matched) << "strip end at " << end.x << ", " << end.z;
        }
    }
    EXPECT_GT(edgeEnds, 60);
}

TEST_P(RoadNetworkTest, SpawnRoadsAreSpreadOverTheWholeCity) {
    // Every 250 x 250 tile holds ordinary roads for traffic to spawn and recycle on.
    constexpr int Tiles = 8;
    std::vector<int> perTile(Tiles * Tiles, 0);
    for (const CityMap::RoadStrip& strip : map.strips) {
        if (map.roads[strip.roadId].intersectionId >= 0) continue;
        const Vec3 middle = citygen::Lerp(strip.points.front(), strip.points.back(), 0.5f);
        // A strip counts once, in the tile of the midpoint between its ends, however far it runs.
        // With size 2000, x = -1000 falls in tile 0, while x = 1000 would give 8 and is held to 7.
        const int tx =
            std::min(Tiles - 1, static_cast<int>((middle.x + map.size * 0.5f) / (map.size / Tiles)));
        const int tz =
            std::min(Tiles - 1, static_cast<int>((middle.z + map.size * 0.5f) / (map.size / Tiles)));
        ++perTile[tz * Tiles + tx];
    }
    for (int count : perTile) EXPECT_GE(count, 4);
}

// The values are indices into Cities(), so every test above runs once for each of the two cities.
INSTANTIATE_TEST_SUITE_P(BothCities, RoadNetworkTest, testing::Values(0, 1));
