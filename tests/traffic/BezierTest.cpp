/*
 * Checks the static curve functions against values worked out by hand. Points and derivatives are
 * compared within 1e-4, since float arithmetic rounds, and the lengths show that the sum runs over
 * sample points and stops one step before the end. Accuracies that leave no stretch to measure
 * give 0 and a log line.
 */
#include "traffic/Bezier.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

using engine::Vector3;

namespace {
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}  // namespace

TEST(BezierTest, PointsFollowTheBernsteinFormsAndClampT) {
    const Vector3 p0{0, 0, 0}, p1{0, 0, 10}, p2{10, 0, 10}, p3{10, 0, 0};
    // At t = 0.5 the quadratic weights are 0.25, 0.5 and 0.25, so x = 0.25 * 10 = 2.5 and z = 0.5
    // * 10 + 0.25 * 10 = 7.5.
    ExpectNear(Bezier::GetPoint(p0, p1, p2, 0.5f), {2.5f, 0, 7.5f});
    // The cubic weights are 1/8, 3/8, 3/8 and 1/8: x = 3.75 + 1.25 = 5 and z = 3.75 + 3.75 = 7.5.
    ExpectNear(Bezier::GetPoint(p0, p1, p2, p3, 0.5f), {5, 0, 7.5f});
    ExpectNear(Bezier::GetPoint(p0, p1, p2, -1.0f), p0);
    ExpectNear(Bezier::GetPoint(p0, p1, p2, p3, 2.0f), p3);
}

TEST(BezierTest, TheQuadraticDerivativeIsNotClampedButTheCubicOneIs) {
    const Vector3 p0{0, 0, 0}, p1{0, 0, 10}, p2{10, 0, 10}, p3{10, 0, 0};
    ExpectNear(Bezier::GetFirstDerivative(p0, p1, p2, 0.0f), {0, 0, 20});
    ExpectNear(Bezier::GetFirstDerivative(p0, p1, p2, 2.0f),
               {40, 0, -20});  // 2 (1 - t)(p1 - p0) + 2 t (p2 - p1)
    ExpectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, 2.0f),
               Bezier::GetFirstDerivative(p0, p1, p2, p3, 1.0f));
    // At t = 1 only 3 (p3 - p2) is left, which is 3 * (0, 0, -10).
    ExpectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, 1.0f), {0, 0, -30});
}

TEST(BezierTest, LengthLeavesOutTheLastStretch) {
    // A straight cubic from 0 to 10 with evenly spaced control points: samples 0 .. 0.9 span 9 units.
    EXPECT_FLOAT_EQ(Bezier::GetLength({0, 0, 0}, {10.0f / 3, 0, 0}, {20.0f / 3, 0, 0}, {10, 0, 0}, 10), 9.0f);
    // Four samples lie at t = 0, 0.25, 0.5 and 0.75, so the sum ends at x = 7.5.
    EXPECT_FLOAT_EQ(Bezier::GetLength({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 4), 7.5f);
}

TEST(BezierTest, AnAccuracyOfOneOrLessIsRefused) {
    for (int accuracy : {1, 0, -3}) {
        LogCapture log;
        EXPECT_EQ(Bezier::GetLength({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, accuracy), 0.0f);
        EXPECT_EQ(Bezier::GetLength({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, accuracy), 0.0f);
        // One line comes from each overload; the capture is new for each accuracy, so lines do not
        // add up over the loop.
        EXPECT_EQ(log.lines, (std::vector<std::string>(2, "GetLength accuracy must be higher than 1!")));
    }
}
