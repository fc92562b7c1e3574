// The world goes on past each edge as the opposite border: only the bike and the camera are shifted.
#include <gtest/gtest.h>

#include "platform/nav/NavMesh.h"
#include "world/CityWorldScene.h"

using engine::RaycastHit;

namespace {

struct Sample {
    bool found;
    float y;
    std::string tag;
};

}  // namespace

class CityWorldWrap : public CityWorldScene {
protected:
    Sample At(float x, float z) const {
        RaycastHit hit;
        if (!Ground(x, z, hit)) return {false, 0, {}};
        return {true, hit.point.y, hit.tag()};
    }

    // The ground at (x, z) past an edge matches the ground at (x - shiftX, z - shiftZ) inside it.
    void ExpectMirrored(float x, float z, float shiftX, float shiftZ) const {
        const Sample beyond = At(x, z), inside = At(x - shiftX, z - shiftZ);
        ASSERT_TRUE(inside.found) << x - shiftX << ", " << z - shiftZ;
        EXPECT_TRUE(beyond.found) << x << ", " << z;
        EXPECT_NEAR(beyond.y, inside.y, 1e-3f) << x << ", " << z;
        EXPECT_EQ(beyond.tag, inside.tag) << x << ", " << z;
    }
};

TEST_F(CityWorldWrap, GeometryPastEachEdgeRepeatsTheOppositeBorder) {
    const float half = city.size * 0.5f;
    const float reach = city.wrapMargin - 1;
    for (float depth = 0.7f; depth < reach; depth += 23.3f) {
        for (float along = -half + 3.1f; along < half; along += 37.9f) {
            ExpectMirrored(half + depth, along, city.size, 0);    // past +x: the -x border
            ExpectMirrored(-half - depth, along, -city.size, 0);  // past -x: the +x border
            ExpectMirrored(along, half + depth, 0, city.size);
            ExpectMirrored(along, -half - depth, 0, -city.size);
        }
    }
    // Past a corner: the opposite corner.
    ExpectMirrored(half + 50.3f, half + 61.7f, city.size, city.size);
    ExpectMirrored(-half - 50.3f, -half - 61.7f, -city.size, -city.size);
}

TEST_F(CityWorldWrap, NavigationContinuesPastTheEdge) {
    const engine::NavMesh::QueryFilter filter{
        engine::NavMesh::AllAreas,
        engine::NavMesh::GetSettingsByIndex(WorldLayers::roadAgentIndex).agentTypeID};
    const float half = city.size * 0.5f;
    int crossing = 0;
    for (const CityMap::RoadStrip& strip : city.strips) {
        const CityMap::Vec3& end = strip.points.back();
        if (end.x < half - 0.01f || end.y > 0.5f) continue;  // a ground street that leaves through +x
        engine::NavMesh::Hit beyond, inside;
        ASSERT_TRUE(engine::NavMesh::SamplePosition({end.x + 20, end.y, end.z}, beyond, 2, filter)) << end.z;
        ASSERT_TRUE(
            engine::NavMesh::SamplePosition({end.x + 20 - city.size, end.y, end.z}, inside, 2, filter));
        EXPECT_NEAR(beyond.position.x - city.size, inside.position.x, 0.6f);
        EXPECT_NEAR(beyond.position.z, inside.position.z, 0.6f);
        ++crossing;
    }
    EXPECT_GT(crossing, 0);
}
