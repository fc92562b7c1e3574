/*
 * Checks the evaluation of a chain of cubic segments in which neighbours share an end point, so
 * segment i starts at point 3 * i and seven points make two segments. The fixture's second segment
 * doubles as a teleport, and its object is moved to x = 100 to tell local results from world ones.
 */
#include "traffic/BezierCurve.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "support/LogCapture.h"

using engine::Vector3;

class BezierCurveTest : public testing::Test {
protected:
    void SetUp() override {
        curve = engine::GameObject::Create("Path")->AddComponent<BezierCurve>();
        curve->transform().SetPosition({100, 0, 0});
        // Two segments: 0..3, then 3..6 whose inner points are at the origin (a teleport).
        curve->Points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {20, 0, 0}};
    }

    engine::Runtime runtime;
    BezierCurve* curve = nullptr;
};

TEST_F(BezierCurveTest, SegmentsUseFourPointsEach) {
    // The weights 1/8, 3/8, 3/8 and 1/8 give x = 3.75 + 1.25 = 5 and z = 3.75 + 3.75 = 7.5.
    EXPECT_EQ(curve->GetPoint(0.5f, 0, false), Vector3(5, 0, 7.5f));
    EXPECT_EQ(curve->GetPoint(0.5f, 0, true), Vector3(105, 0, 7.5f));
    EXPECT_EQ(curve->GetPoint(0, 1, false), Vector3(10, 0, 0));
    // At the end of a segment the velocity is three times the last leg: 3 * (0, 0, -10).
    EXPECT_EQ(curve->GetVelocity(1, 0), Vector3(0, 0, -30));
    EXPECT_EQ(curve->GetDirection(1, 0), Vector3(0, 0, -1));
    EXPECT_GT(curve->GetLength(0, 10), 0.0f);
    EXPECT_EQ(curve->GetPointPos(6), Vector3(20, 0, 0));
    EXPECT_EQ(curve->GetPointPos(7), Vector3::zero);
}

TEST_F(BezierCurveTest, ASegmentPastTheEndIsRefused) {
    LogCapture log;
    EXPECT_EQ(curve->GetPoint(0.5f, 2, true), Vector3::zero);
    EXPECT_EQ(curve->GetVelocity(0.5f, -1), Vector3::zero);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>(2, "Invalid wanted point, there isn't enough points available!")));
}

TEST_F(BezierCurveTest, TeleportSegmentsHaveBothInnerPointsAtTheOrigin) {
    EXPECT_FALSE(curve->IsTeleportPoint(0)) << "the first segment never is";
    EXPECT_TRUE(curve->IsTeleportPoint(1));
    // Even a thousandth of a unit off the origin makes the segment an ordinary one.
    curve->Points[5] = {0, 0, 0.001f};
    EXPECT_FALSE(curve->IsTeleportPoint(1));
    EXPECT_FALSE(curve->IsTeleportPoint(5));
}
