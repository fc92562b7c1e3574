/*
 * Builds small lanes out of game objects and checks how the handler caches their points, length
 * and directions and how its editing methods keep the cache in step with the transforms. Points
 * are numbered 0 for the start, 1 and 2 for the control points and 3 for the end, whether or not
 * both control points exist. Reads go through the cache, so a lane has to be woken, or changed
 * through the handler's own methods, before its values can be trusted to match the scene.
 */
#include "traffic/LaneBezierHandler.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

class LaneBezierHandlerTest : public testing::Test {
protected:
    // A start point at `from` with its end point (and control points) as children, woken like scene data.
    LaneBezierHandler* MakeLane(Vector3 from, Vector3 to, std::vector<Vector3> controls = {}) {
        // Holds back waking until the function returns, so the handler wakes with its end and
        // control points already set and can fill its cache from them.
        engine::Runtime::AwakeBatch batch;
        GameObject* start = GameObject::Create("Start");
        start->transform().SetPosition(from);
        GameObject* end = GameObject::Create("End", &start->transform());
        // Positions are in world space although the object is a child: with the start at (1, 0,
        // 1), an end set to (1, 0, 21) reads back as just that.
        end->transform().SetPosition(to);
        auto* lane = start->AddComponent<LaneBezierHandler>();
        lane->IsStartPoint = true;
        lane->EndPoint = &end->transform();
        for (size_t c = 0; c < controls.size(); ++c) {
            GameObject* point = GameObject::Create("Bezier " + std::to_string(c + 1), &start->transform());
            point->transform().SetPosition(controls[c]);
            // The order of the list gives the point numbers: entry 0 is point 1 and entry 1 is
            // point 2.
            lane->BezierPoints.emplace_back(&point->transform());
        }
        return lane;
    }

    // Lives as long as the test body, so the lane pointers handed out by MakeLane stay usable
    // throughout a test.
    engine::Runtime runtime;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST_F(LaneBezierHandlerTest, WakingFillsTheCachedPoints) {
    LaneBezierHandler* lane = MakeLane({1, 0, 1}, {1, 0, 21}, {{5, 0, 8}});
    ExpectNear(lane->GetPoint(0), {1, 0, 1});
    ExpectNear(lane->GetPoint(1), {5, 0, 8});
    // This lane has one control point, so slot 2 is unset and reads as zero, as does a number out
    // of range. A caller can't tell either from a point that really lies at the origin.
    ExpectNear(lane->GetPoint(2), Vector3::zero);
    ExpectNear(lane->GetPoint(3), {1, 0, 21});
    ExpectNear(lane->GetPoint(7), Vector3::zero);
}

TEST_F(LaneBezierHandlerTest, AStraightLaneIsALineAndItsLengthTheDistanceBetweenItsEnds) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {3, 0, 4});
    ExpectNear(lane->GetPosition(0.5f, true), {1.5f, 0, 2});
    // On a straight lane the velocity is end minus start for whatever t, here (3, 0, 4), whose
    // magnitude is the length of 5.
    ExpectNear(lane->GetVelocity(0.2f), {3, 0, 4});
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 5.0f);
}

TEST_F(LaneBezierHandlerTest, CurvesByTheirControlPointsUnlessAskedForTheLine) {
    LaneBezierHandler* quadratic = MakeLane({0, 0, 0}, {10, 0, 10}, {{0, 0, 10}});
    ExpectNear(quadratic->GetPosition(0.5f, true), {2.5f, 0, 7.5f});
    // With false the control point is ignored and the result is the midpoint between the ends.
    ExpectNear(quadratic->GetPosition(0.5f, false), {5, 0, 5});
    // The quadratic derivative at 0 is 2 (p1 - p0) = 2 * (0, 0, 10).
    ExpectNear(quadratic->GetVelocity(0), {0, 0, 20});
    LaneBezierHandler* cubic = MakeLane({0, 0, 0}, {10, 0, 0}, {{0, 0, 10}, {10, 0, 10}});
    ExpectNear(cubic->GetPosition(0.5f, true), {5, 0, 7.5f});
    // The ends are exact, whatever the curve.
    ExpectNear(cubic->GetPosition(0, true), {0, 0, 0});
    ExpectNear(cubic->GetPosition(1, true), {10, 0, 0});
}

TEST_F(LaneBezierHandlerTest, TheNineUnitLengthOfAnEvenlySpacedStraightCubic) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {10, 0, 0}, {{10.0f / 3, 0, 0}, {20.0f / 3, 0, 0}});
    // Ten samples reach t = 0.9, at x = 9; the last unit is not counted, unlike on a lane without
    // control points, which gives its full distance.
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 9.0f);
}

TEST_F(LaneBezierHandlerTest, TheCachedLengthIsUsedOnlyWithUseCache) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {0, 0, 12});
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 12.0f);
    // Moving the end leaves the stored length of 12 behind, so the next call shows whether it
    // measures again.
    lane->SetPoint(3, {0, 0, 20});
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 20.0f) << "recomputed and stored again without UseCache";
    EXPECT_FLOAT_EQ(lane->CachedLength, 20.0f);
    lane->UseCache = true;
    // The stored length is still 20 while the lane is now 30 long, so the two calls below give
    // different answers.
    lane->SetPoint(3, {0, 0, 30});
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 20.0f) << "the cached value";
    EXPECT_FLOAT_EQ(lane->GetLength(10, true), 30.0f) << "forced";
    // UseCache is still on here, so it is the 0 alone that makes the next call measure.
    lane->CachedLength = 0;
    lane->SetPoint(3, {0, 0, 40});
    EXPECT_FLOAT_EQ(lane->GetLength(10, false), 40.0f) << "0 means not computed";
}

TEST_F(LaneBezierHandlerTest, DirectionsComeFromTheNearestSampleRoundedToEven) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {0, 0, 10});
    // Gives each sample a yaw of its own, 30 degrees for sample 3, so the result tells which
    // sample was picked.
    for (int k = 0; k < LaneBezierHandler::DirectionSamples; ++k)
        lane->CachedDir[k] = Quaternion::Euler(0, k * 10.0f, 0);
    struct Case {
        float t;
        int sample;
    };
    // The sample is t * 10 rounded, with halves going to the even number, then held within 0 to
    // 10: 0.25 gives 2.5 and so 2, 0.35 gives 3.5 and so 4, -0.5 ends at 0 and 1.7 at 10.
    for (Case c :
         {Case{0.34f, 3}, Case{0.25f, 2}, Case{0.35f, 4}, Case{0.96f, 10}, Case{-0.5f, 0}, Case{1.7f, 10}}) {
        const Quaternion expected = lane->CachedDir[c.sample];
        const Quaternion actual = lane->GetDirection(c.t);
        EXPECT_FLOAT_EQ(actual.y, expected.y) << "t = " << c.t;
        EXPECT_FLOAT_EQ(actual.w, expected.w) << "t = " << c.t;
    }
}

TEST_F(LaneBezierHandlerTest, SetPointMovesTheRightTransformAndRefreshesTheCache) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {0, 0, 10}, {{2, 0, 5}, {3, 0, 6}});
    lane->SetPoint(2, {9, 1, 9});
    // Point 2 is list entry 1, because point 0 is the start.
    ExpectNear(lane->BezierPoints[1]->position(), {9, 1, 9});
    ExpectNear(lane->GetPoint(2), {9, 1, 9});
    lane->SetPoint(5, {100, 0, 0});  // no such point: nothing moves
    ExpectNear(lane->GetPoint(0), {0, 0, 0});
    lane->IsStartPoint = false;  // an end point keeps no cache
    lane->SetPoint(3, {0, 0, 50});
    // GetPoint answers from the cache, which still holds the end from waking.
    ExpectNear(lane->GetPoint(3), {0, 0, 10});
}

TEST_F(LaneBezierHandlerTest, SnappingDropsEachPointOntoTheRoadFoundBelowIt) {
    LaneBezierHandler* lane = MakeLane({0, 5, 0}, {0, 5, 20}, {{0, 5, 10}});
    lane->EndPoint->gameObject().name = "Lane End";
    // A road surface at height 2 everywhere except beyond z = 15.
    std::vector<Vector3> origins;
    // Takes the place of the physics raycast, so the test needs no colliders. On a miss it returns
    // false and leaves the hit unset, so the handler must not read the hit then.
    const LaneBezierHandler::SurfaceCast road = [&](Vector3 origin, Vector3 direction, float distance,
                                                    engine::LayerMask, engine::RaycastHit& hit) {
        origins.push_back(origin);
        EXPECT_EQ(direction, Vector3::down);
        EXPECT_EQ(distance, 1000.0f);
        if (origin.z > 15) return false;
        hit.point = {origin.x, 2, origin.z};
        return true;
    };
    LogCapture log;
    lane->SnapPointsToRoadSurface(road);
    // One cast for each existing point; the empty slot 2 gets none.
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[0], Vector3(0, 15, 0)) << "cast from 10 units above";
    ExpectNear(lane->GetPoint(0), {0, 2, 0});
    ExpectNear(lane->GetPoint(1), {0, 2, 10});
    ExpectNear(lane->GetPoint(3), {0, 5, 20});  // no surface: the end stays where it was
    // The order of the lines is start, end, then control points, and each names its game object. A
    // miss on the end does not stop the control point after it.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Start snapped to road surface!",
                                        "Could not find any valid surfaces below Lane End to snap to!",
                                        "Bezier 1 snapped to road surface!"}));
}

TEST_F(LaneBezierHandlerTest, AddingAndRemovingControlPoints) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {0, 0, 30});
    lane->AddBezierPoint();
    ASSERT_EQ(lane->BezierPoints.size(), 1u);
    EXPECT_EQ(lane->BezierPoints[0]->gameObject().name, "Bezier 1");
    EXPECT_EQ(lane->BezierPoints[0]->parent(), &lane->transform());
    // The new point sits at 0.333 of the line, and 0.333 * 30 = 9.99; the tolerance of 1e-4 is
    // tight enough to tell that from 10.
    ExpectNear(lane->GetPoint(1), {0, 0, 9.99f});  // a third of the way along the line
    lane->AddBezierPoint();
    lane->AddBezierPoint();  // a third is refused
    ASSERT_EQ(lane->BezierPoints.size(), 2u);
    EXPECT_EQ(lane->BezierPoints[1]->gameObject().name, "Bezier 2");
    // Copied before the removal, because the list entry itself goes away. The handle turns false
    // once its object is destroyed, where a raw pointer would dangle.
    const engine::Handle<engine::Transform> first = lane->BezierPoints[0];
    lane->RemoveBezierPoint(0);
    EXPECT_FALSE(first) << "its object is destroyed";
    ASSERT_EQ(lane->BezierPoints.size(), 1u);
    // The remaining point moves to entry 0 but keeps its name, so names don't follow the list
    // positions after a removal.
    EXPECT_EQ(lane->BezierPoints[0]->gameObject().name, "Bezier 2");
    lane->RemoveBezierPoint(4);  // out of range: nothing happens
    EXPECT_EQ(lane->BezierPoints.size(), 1u);
}

TEST_F(LaneBezierHandlerTest, SwappingTheEndsReversesTheLaneAndKeepsItsShape) {
    LaneBezierHandler* lane = MakeLane({0, 0, 0}, {10, 0, 0}, {{2, 0, 5}, {8, 0, 3}});
    // A reversed cubic passes at 1 - t through the point it had at t, so 0.25 is compared with
    // 0.75 below. That holds only if the two control points trade places along with the ends.
    const Vector3 before = lane->GetPosition(0.25f, true);
    lane->SwapStartAndEndPositions();
    ExpectNear(lane->GetPoint(0), {10, 0, 0});
    ExpectNear(lane->GetPoint(3), {0, 0, 0});
    ExpectNear(lane->GetPosition(0.75f, true), before);
}
