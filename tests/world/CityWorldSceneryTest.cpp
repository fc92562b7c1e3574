// The street furniture and nature the world adds round the city's layout: whatever of it collides
// (lamp posts, trunks, sign poles) stands clear of every lane of the ground streets.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Layers.h"
#include "world/CityWorldScene.h"

using engine::Vector3;

TEST_F(CityWorldScene, NothingTheWorldAddsStandsOnALaneOfTheGroundStreets) {
    const engine::LayerMask notProps = ~engine::LayerMask::Of(engine::Layers::NameToLayer("Props"));
    int samples = 0;
    for (const CityMap::RoadStrip& strip : city.strips) {
        if (strip.kind != CityMap::StripKind::Street && strip.kind != CityMap::StripKind::Avenue) continue;
        for (const CityMap::Lane& lane : city.roads[static_cast<size_t>(strip.roadId)].lanes) {
            const Vector3 a{lane.start.x, lane.start.y, lane.start.z}, b{lane.end.x, lane.end.y, lane.end.z};
            const float length = (b - a).magnitude();
            for (float t = 0; t <= length; t += 3) {
                // From below the highway deck, above anything standing on the pavements.
                const Vector3 from = Vector3::Lerp(a, b, t / length) + Vector3{0, 9, 0};
                engine::RaycastHit hit;
                ASSERT_TRUE(engine::Physics::Raycast(from, Vector3::down, hit, 12, notProps,
                                                     engine::Physics::QueryTriggerInteraction::Ignore));
                ASSERT_EQ(hit.tag(), "street") << "at " << from.x << ", " << from.z << " something tagged '"
                                               << hit.tag() << "' stands on road " << strip.roadId;
                ++samples;
            }
        }
    }
    EXPECT_GT(samples, 1000);
}
