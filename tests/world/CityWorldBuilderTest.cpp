/*
 * Probes a fully built city from the outside and compares it with the map data it was built from.
 * For each test the CityWorldScene fixture loads the map into `city` and builds it, so `city`
 * holds the expected values, while `result`, `root` and `props` hold what came out. Most checks
 * cast a ray down and compare the hit's tag, layer and height; others walk components or query the
 * navigation mesh. Ground() skips triggers and props, so a test that wants the water trigger casts
 * its own ray.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "platform/codec/Json.h"
#include "platform/engine/Layers.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityWorldScene.h"

using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

namespace {

int Layer(const char* name) {
    return engine::Layers::NameToLayer(name);
}

}  // namespace

TEST_F(CityWorldScene, TheSpawnPointStandsOnTheStreetSurface) {
    const Vector3 spawn{city.spawn.position.x, city.spawn.position.y, city.spawn.position.z};
    RaycastHit hit;
    // The ray starts 2 above the spawn so that it does not begin on the surface, and the mask
    // admits the Road layer only. With a reach of 10 it still finds a road up to 8 below the
    // spawn.
    ASSERT_TRUE(
        Physics::Raycast(spawn + Vector3{0, 2, 0}, Vector3::down, hit, 10, LayerMask::Of(Layer("Road"))));
    EXPECT_EQ(hit.layer(), Layer("Road"));
    EXPECT_EQ(hit.tag(), "street");
    EXPECT_NEAR(hit.point.y, city.groundY, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

TEST_F(CityWorldScene, EverySurfaceColliderCarriesATagOfTheSurfaceList) {
    const auto surfaces = engine::Json::ReadFile(std::string(DRIVORA_CONTENT_DIR) + "/surfaces.json");
    ASSERT_TRUE(surfaces) << surfaces.error();
    std::set<std::string> known;
    for (const auto& surface : surfaces->at("surfaces")) known.insert(surface.at("Tag").get<std::string>());

    std::vector<engine::MeshCollider*> colliders;
    root->GetComponentsInChildren(colliders);
    // A set counts many colliders with one tag once, and makes the comparison at the end exact
    // both ways: a missing kind of ground fails, and so does an unexpected one.
    std::set<std::string> seen;
    for (const engine::MeshCollider* collider : colliders) {
        // Mesh colliders on the Buildings layer are not ground, so their tags need not be in the
        // surface list.
        if (collider->gameObject().layer() == Layer("Buildings")) continue;
        seen.insert(collider->gameObject().tag);
        EXPECT_TRUE(known.count(collider->gameObject().tag)) << collider->gameObject().tag;
    }
    // Every kind of ground the city has is there.
    EXPECT_EQ(seen, (std::set<std::string>{"street", "pavement", "grass", "Sand", "dirt", "ramp"}));
}

TEST_F(CityWorldScene, WaterIsATriggerVolumeOverTheBasin) {
    ASSERT_FALSE(city.water.empty());
    const CityMap::WaterBody& water = city.water.front();
    const Vector3 above{(water.minX + water.maxX) * 0.5f, 20, (water.minZ + water.maxZ) * 0.5f};

    RaycastHit hit;
    // With triggers included and all layers open, the first hit has to be the water itself.
    // Anything solid above it would be hit earlier and fail the checks below.
    ASSERT_TRUE(Physics::Raycast(above, Vector3::down, hit, 100, Physics::AllLayers,
                                 Physics::QueryTriggerInteraction::Collide));
    EXPECT_TRUE(hit.collider->isTrigger());
    EXPECT_EQ(hit.tag(), "Water");
    EXPECT_EQ(hit.layer(), Layer("Water"));
    EXPECT_NEAR(hit.point.y, water.surfaceY, 1e-3f) << "nothing solid covers the water";

    // The same spot again, but Ground() ignores triggers, so the ray passes through the water and
    // lands on the bottom. It overwrites `hit`.
    ASSERT_TRUE(Ground(above.x, above.z, hit));
    EXPECT_NEAR(hit.point.y, water.bottomY, 1e-3f) << "the basin holds what sinks";
    EXPECT_EQ(hit.tag(), "Sand");
}

TEST_F(CityWorldScene, SandAreasAreTaggedSand) {
    const auto area = std::find_if(city.areas.begin(), city.areas.end(), [](const CityMap::Area& a) {
        return a.surface == CityMap::Surface::Sand;
    });
    ASSERT_NE(area, city.areas.end());
    RaycastHit hit;
    // Two units in from the area's minimum corner, to probe the sand itself and not its border.
    ASSERT_TRUE(Ground(area->minX + 2, area->minZ + 2, hit));
    EXPECT_EQ(hit.tag(), "Sand");
    EXPECT_EQ(hit.layer(), Layer("Terrain"));
    // An area's height is relative to the city's ground level, not an absolute y.
    EXPECT_NEAR(hit.point.y, city.groundY + area->height, 1e-3f);
}

TEST_F(CityWorldScene, BuildingsAndRampsStandWhereTheCityPutsThem) {
    // The result is dereferenced at once, so the city must have at least one building.
    const CityMap::Building& building =
        *std::max_element(city.buildings.begin(), city.buildings.end(),
                          [](const auto& a, const auto& b) { return a.height < b.height; });
    RaycastHit hit;
    ASSERT_TRUE(Ground(building.base.x, building.base.z, hit));
    EXPECT_EQ(hit.layer(), Layer("Buildings"));
    EXPECT_NEAR(hit.point.y, building.base.y + building.height, 1e-3f);

    for (const CityMap::Ramp& ramp : city.ramps) {
        const float yaw = ramp.yaw * engine::Mathf::Deg2Rad;
        // Yaw turns from +z towards +x: 0 degrees gives (0, 0, 1) and 90 degrees gives (1, 0, 0).
        const Vector3 forward{std::sin(yaw), 0, std::cos(yaw)};
        // Half a unit short of the lip, so that the ray comes down on the ramp and not just past
        // its end.
        const Vector3 nearLip = Vector3{ramp.foot.x, 0, ramp.foot.z} + forward * (ramp.length - 0.5f);
        ASSERT_TRUE(Ground(nearLip.x, nearLip.z, hit));
        EXPECT_EQ(hit.tag(), "ramp");
        // A ramp rises evenly from its foot. One of length 10 and height 2 would be 2 * 9.5 / 10 =
        // 1.9 above the foot here.
        EXPECT_NEAR(hit.point.y, ramp.foot.y + ramp.height * (ramp.length - 0.5f) / ramp.length, 1e-2f);
    }
}

TEST_F(CityWorldScene, EveryStuntJumpGetsAPlacementInsideItsRampsGap) {
    // Type 2 is the stunt jump; the builder has to return one point for each of them.
    const auto jumps = std::count_if(city.collectables.begin(), city.collectables.end(),
                                     [](const CityMap::Collectable& c) { return c.type == 2; });
    ASSERT_EQ(static_cast<long>(result.stuntJumps.size()), jumps);
    for (const CityWorldBuilder::StuntJumpPoint& jump : result.stuntJumps) {
        ASSERT_TRUE(jump.point);
        const CityMap::Ramp& ramp = city.ramps[static_cast<size_t>(jump.rampIndex)];
        const Vector3 foot{ramp.foot.x, ramp.foot.y, ramp.foot.z};
        const Vector3 point = jump.point->position();
        // Both heights are set to zero, so this is the distance over the ground from the ramp's
        // foot. With a length of 10 and a gap of 8, the point must lie between 10 and 18.
        const float along = Vector3::Distance(Vector3{point.x, 0, point.z}, Vector3{foot.x, 0, foot.z});
        EXPECT_GT(along, ramp.length) << "past the lip";
        EXPECT_LT(along, ramp.length + ramp.gap) << "before the landing";
        EXPECT_GT(point.y, foot.y + ramp.height) << "in the air";
    }
}

TEST_F(CityWorldScene, PropsAreFrozenHiddenAndRepeatedUnderTheFrozenPropParent) {
    std::array<CityMap::Vec3, 4> offsets;
    size_t expected = 0;
    for (const CityMap::Prop& prop : city.props)
        expected += city.WrapOffsets(prop.position.x, prop.position.z, 1, offsets);
    // WrapOffsets returns how many places a prop takes, and only that count is used here. The sum
    // can exceed the number of props only if some of them take more than one place.
    ASSERT_EQ(result.props.size(), expected);
    EXPECT_GT(expected, city.props.size()) << "props near the edges are repeated beyond them";
    for (const auto& prop : result.props) {
        ASSERT_TRUE(prop);
        EXPECT_EQ(prop->transform().parent(), &props->transform());
        EXPECT_EQ(prop->layer(), Layer("Props"));
        EXPECT_EQ(prop->tag, "Prop");
        const auto* renderer = prop->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_FALSE(renderer->enabled());
        // Out of the simulation while unseen, and frozen in place for when it is seen.
        const auto* body = prop->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic());
        EXPECT_FALSE(body->detectCollisions());
        EXPECT_FALSE(body->useGravity());
        EXPECT_EQ(body->constraints(), engine::Rigidbody::FreezeAll);
        const auto* collider = prop->GetComponent<engine::BoxCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_FALSE(collider->enabled());
    }
    // Nothing else under the map shows itself hidden: the city's own renderers are on.
    std::vector<engine::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers);
    // The props hang under `root` too, but their renderers are off. Counting only enabled ones
    // leaves them out, and the rest must equal the builder's own tally.
    EXPECT_EQ(std::count_if(renderers.begin(), renderers.end(), [](auto* r) { return r->enabled(); }),
              result.renderers);
}

TEST_F(CityWorldScene, RoadNavigationAnswersOnTheRoadsAndOnlyWhileTheMapIsShown) {
    // Queries take an agent type's id, not its index, so the road agent's index is translated
    // first.
    const engine::NavMesh::QueryFilter filter{
        engine::NavMesh::AllAreas,
        engine::NavMesh::GetSettingsByIndex(WorldLayers::roadAgentIndex).agentTypeID};
    ASSERT_TRUE(result.navMesh);
    ASSERT_GE(filter.agentTypeID, 0);
    int checked = 0;
    for (const CityMap::Road& road : city.roads) {
        // Only roads outside intersections are sampled, and only the first 20 of them. The check
        // after the loop makes sure that the city really had that many.
        if (road.intersectionId >= 0 || checked == 20) continue;
        const CityMap::Lane& lane = road.lanes.front();
        const Vector3 middle = (Vector3{lane.start.x, lane.start.y, lane.start.z} +
                                Vector3{lane.end.x, lane.end.y, lane.end.z}) *
                               0.5f;
        engine::NavMesh::Hit sample;
        // The query starts half a unit above the lane's middle and may snap up to 2 units away.
        ASSERT_TRUE(engine::NavMesh::SamplePosition(middle + Vector3{0, 0.5f, 0}, sample, 2, filter))
            << checked;
        EXPECT_LT(Vector3::Distance(sample.position, middle), 2.0f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(sample.position + Vector3{0, 1, 0}, Vector3::down, hit, 2,
                                     LayerMask::Of(Layer("Road"))));
        EXPECT_EQ(hit.tag(), "street") << "the sample lies on the asphalt";

        engine::NavMesh::Hit edge;
        ASSERT_TRUE(engine::NavMesh::FindClosestEdge(sample.position, edge, filter));
        EXPECT_GE(edge.distance, 0);
        EXPECT_LT(edge.distance, 12) << "roads are at most 45 wide: an edge is near";
        ++checked;
    }
    EXPECT_EQ(checked, 20);

    const Vector3 spawn{city.spawn.position.x, city.spawn.position.y, city.spawn.position.z};
    engine::NavMesh::Hit sample;
    // The same query is made hidden and shown, so a different answer can only come from the map's
    // active state.
    root->SetActive(false);
    EXPECT_FALSE(engine::NavMesh::SamplePosition(spawn, sample, 2, filter)) << "a hidden map answers nothing";
    root->SetActive(true);
    EXPECT_TRUE(engine::NavMesh::SamplePosition(spawn, sample, 2, filter));
}
