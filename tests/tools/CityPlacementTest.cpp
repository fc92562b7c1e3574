// Spawn points, collectables and ramps of the generated cities.
#include <gtest/gtest.h>

#include <cmath>

#include "CityFixture.h"

using namespace citygen;  // the vector operators
using citytest::Cities;

namespace {

// Measures where the generator put the spawn point, collectables and ramps, relative to the road
// strips and the city's edge. DistanceFromRoad supplies both the gap to the nearest strip and the
// height of its surface, and ClearOfSeam keeps points away from the border. The parameterised
// tests run once per city, by index into Cities(); the two plain tests at the end look at the
// first city alone and at ids across both.
constexpr float SeamClearance = 30.0f;

bool ClearOfSeam(const CityMap& map, Vec3 at) {
    // Coordinates are centred on the origin: a size of 1000 would allow -470 to 470 on both axes.
    const float limit = map.size * 0.5f - SeamClearance;
    return std::fabs(at.x) <= limit && std::fabs(at.z) <= limit;
}

// The closest road surface under or beside a point: distance from the strip's edge (0 when on it).
float DistanceFromRoad(const CityMap& map, Vec3 at, float* surface) {
    float best = 1e9f;
    for (const CityMap::RoadStrip& strip : map.strips) {
        float height = 0;
        const float distance =
            std::max(0.0f, citytest::DistanceToStrip(strip, at, &height) - strip.width * 0.5f);
        // Where strips overlap, both distances are 0 and the surface nearest in height wins: for a
        // point at height 6 over roads at 0 and 5, *surface ends as 5. The old *surface is read
        // only once best is 0, so it has been set by then.
        if (distance < best ||
            (distance == 0 && best == 0 && std::fabs(at.y - height) < std::fabs(at.y - *surface))) {
            best = distance;
            *surface = height;
        }
    }
    return best;
}

int Count(const CityMap& map, int type) {
    int count = 0;
    for (const CityMap::Collectable& c : map.collectables) count += c.type == type;
    return count;
}

}  // namespace

class CityPlacementTest : public testing::TestWithParam<int> {
protected:
    const CityMap& map = Cities()[GetParam()];
};

TEST_P(CityPlacementTest, SpawnPointStandsOnARoadClearOfTheSeam) {
    float surface = 0;
    EXPECT_EQ(DistanceFromRoad(map, map.spawn.position, &surface), 0.0f);
    EXPECT_GE(map.spawn.position.y - surface, 0.0f);
    EXPECT_LE(map.spawn.position.y - surface, 1.5f);
    EXPECT_TRUE(ClearOfSeam(map, map.spawn.position));
}

TEST_P(CityPlacementTest, CollectablesLieOnOrNextToARoadOrARamp) {
    for (const CityMap::Collectable& c : map.collectables) {
        EXPECT_TRUE(ClearOfSeam(map, c.position)) << "collectable " << c.id;
        if (c.type == 2) {
            // A stunt jump hangs over the gap of its ramp, above the lip.
            ASSERT_GE(c.rampIndex, 0);
            const CityMap::Ramp& ramp = map.ramps[c.rampIndex];
            const Vec3 heading = citygen::HeadingOf(ramp.yaw);
            const Vec3 lip = ramp.foot + heading * ramp.length;
            // Splits the offset from the lip into the part along the heading, which must fall
            // within the gap, and the sideways rest, checked below. The lip is taken at foot
            // height, so height is checked separately.
            const float along = citygen::Dot(c.position - lip, heading);
            EXPECT_GT(along, 0.0f);
            EXPECT_LT(along, ramp.gap);
            EXPECT_LT(citygen::PlanarLength(c.position - (lip + heading * along)), 0.5f);
            EXPECT_GT(c.position.y, ramp.foot.y + ramp.height);
            continue;
        }
        float surface = 0;
        // Measured from the road's edge, not its centreline.
        EXPECT_LE(DistanceFromRoad(map, c.position, &surface), 6.0f) << "collectable " << c.id;
        EXPECT_GT(c.position.y - surface, 0.5f);
        EXPECT_LT(c.position.y - surface, 3.0f) << "within reach of a rider";
    }
}

TEST_P(CityPlacementTest, EveryTypeIsPresentAndJumpsHaveTheirOwnRamps) {
    for (int type = 0; type < 3; ++type) EXPECT_GE(Count(map, type), 1);
    EXPECT_EQ(Count(map, 2), static_cast<int>(map.ramps.size()));
    for (size_t a = 0; a < map.ramps.size(); ++a) {
        for (size_t b = a + 1; b < map.ramps.size(); ++b) {
            // Uses the wrapped distance, so ramps near opposite borders count as neighbours.
            EXPECT_GT(citygen::WrappedPlanarDistance(map.ramps[a].foot, map.ramps[b].foot, map.size), 20.0f);
        }
    }
}

TEST_P(CityPlacementTest, RampsStandOnOpenGroundAwayFromRoads) {
    for (const CityMap::Ramp& ramp : map.ramps) {
        const Vec3 heading = citygen::HeadingOf(ramp.yaw);
        const float span = ramp.length + ramp.gap + ramp.landingLength;
        // Samples every 2 units from the foot to the end of the landing; half the ramp's width is
        // required because the samples run along its middle.
        for (float d = 0; d <= span; d += 2) {
            float surface = 0;
            EXPECT_GT(DistanceFromRoad(map, ramp.foot + heading * d, &surface), ramp.width * 0.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothCities, CityPlacementTest, testing::Values(0, 1));

TEST(CityPlacementTest, FirstCityHoldsWhatUnlocksTheSecond) {
    const CityMap& first = Cities()[0];
    EXPECT_GE(Count(first, 2), 25);
    EXPECT_GE(Count(first, 0) + Count(first, 1), 45);
}

TEST(CityPlacementTest, CollectableIdsRunOnFromOneCityToTheNext) {
    int expected = 0;
    for (const CityMap& map : Cities()) {
        // The counter is not reset between cities: if the first ends at id 79, the second has to
        // start at 80.
        for (const CityMap::Collectable& c : map.collectables) EXPECT_EQ(c.id, expected++);
    }
}
