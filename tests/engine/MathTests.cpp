// The points of the engine's maths that are easy to get wrong: Euler order and read-back range,
// handedness, interpolation edge cases, rounding and matrix round trips.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector.h"

namespace engine {
namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    // Compares each component by absolute difference, with no wrap-around for angles: 359.9999
    // against 0 fails although the two headings almost coincide. A NaN component also fails,
    // because a comparison with NaN is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// --- Euler angles ------------------------------------------------------------------------------

TEST(EulerTest, SingleAxisTurnsFollowTheLeftHandedConvention) {
    // The signs fix the convention for the rest of the engine: a positive yaw turns forward to the
    // right, a positive pitch tips forward downwards and a positive roll lifts right towards up.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
}

TEST(EulerTest, AppliesZThenXThenY) {
    // Three quarter turns keep each result on an axis, so a wrong order shows as a different axis
    // instead of a small error. Applying y, then x, then z would send right to back, then up, then
    // left, where the correct order returns it to right.
    const Quaternion q = Quaternion::Euler(90, 90, 90);
    // z 90: right -> up; x 90: up -> forward; y 90: forward -> right.
    EXPECT_TRUE(Near(q * Vector3::right, Vector3::right));
    // z 90: up -> left; x 90: left stays; y 90: left -> forward.
    EXPECT_TRUE(Near(q * Vector3::up, Vector3::forward));
    // In a quaternion product the rightmost factor acts first, so Y * X * Z means z, then x, then
    // y.
    EXPECT_TRUE(Quaternion::Euler(10, 20, 30) ==
                Quaternion::Euler(0, 20, 0) * Quaternion::Euler(10, 0, 0) * Quaternion::Euler(0, 0, 30));
    // The reversed product must compare unequal. This also shows that the tolerance of == is tight
    // enough to tell the two orders apart at angles as small as 10, 20 and 30 degrees.
    EXPECT_FALSE(Quaternion::Euler(10, 20, 30) ==
                 Quaternion::Euler(0, 0, 30) * Quaternion::Euler(10, 0, 0) * Quaternion::Euler(0, 20, 0));
}

TEST(EulerTest, ReadsBackCanonicalAnglesIn0To360) {
    // Each pitch lies below 90 or above 270, and yaw and roll lie in 0 to 360. Such a triple is
    // the canonical one for its rotation, so it can be compared directly. 80 and 271 come close to
    // the poles at 90 and 270 without reaching them, where yaw and roll would no longer be
    // separable.
    const Vector3 cases[] = {
        {0, 0, 0},     {30, 45, 60},  {10, 200, 300}, {80, 359, 1},    {300, 10, 20},
        {271, 90, 45}, {45, 180, 90}, {0, 270, 0},    {359, 359, 359}, {5, 0, 180},
    };
    for (const Vector3& angles : cases) {
        const Vector3 back = Quaternion::Euler(angles).eulerAngles();
        // The tolerance is in degrees. The zero cases also catch a tiny negative angle that is
        // wrapped to just under 360, since Near does not treat the two as equal.
        EXPECT_TRUE(Near(back, angles, 2e-3f)) << "for " << angles.x << ", " << angles.y << ", " << angles.z;
    }
}

TEST(EulerTest, NegativeAndOutOfRangeInputsReadBackAsTheSameRotationIn0To360) {
    // These triples are not canonical. A pitch of 120 lies past the pole, pitches of 90 and -90
    // make yaw and roll turn about the same line, and the last case holds more than a full turn on
    // each axis.
    const Vector3 cases[] = {{-30, -45, -60}, {120, 30, 10}, {90, 30, 0}, {-90, 10, 0}, {400, -720, 725}};
    for (const Vector3& angles : cases) {
        const Quaternion q = Quaternion::Euler(angles);
        const Vector3 back = q.eulerAngles();
        for (float component : {back.x, back.y, back.z}) {
            EXPECT_GE(component, 0.0f);
            // The upper end is excluded. Adding 360 to a tiny negative such as -1e-6 rounds to
            // exactly 360 in float, so a plain wrap is not enough to pass here.
            EXPECT_LT(component, 360.0f);
        }
        // Compares the rotations and not the triples, since several triples describe one rotation:
        // {120, 30, 10} is the same turn as {60, 210, 190}.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), q), 0.05f)
            << "for " << angles.x << ", " << angles.y << ", " << angles.z;
    }
    // With the pitch within 90 degrees of level the triple keeps its form and each angle just
    // gains 360: -30 becomes 330, -45 becomes 315 and -60 becomes 300.
    EXPECT_TRUE(Near(Quaternion::Euler(-30, -45, -60).eulerAngles(), {330, 315, 300}, 2e-3f));
}

// --- building rotations ------------------------------------------------------------------------

TEST(QuaternionTest, LookRotationPointsForwardAlongTheDirectionWithUpKeptUp) {
    // The direction has length 1.41, so the result must not depend on its length. Equal x and z
    // give a yaw of 45 degrees.
    const Quaternion q = Quaternion::LookRotation({1, 0, 1});
    EXPECT_TRUE(Near(q * Vector3::forward, Vector3(1, 0, 1).normalized()));
    EXPECT_TRUE(Near(q * Vector3::up, Vector3::up));
    EXPECT_TRUE(Near(q.eulerAngles(), {0, 45, 0}, 1e-3f));

    // Looking straight down needs another up hint, because world up lies on the same line as the
    // view direction and cannot fix the roll.
    const Quaternion down = Quaternion::LookRotation(Vector3::down, Vector3::forward);
    EXPECT_TRUE(Near(down * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(down * Vector3::up, Vector3::forward));

    // A zero direction has no heading, and the answer is the identity instead of a quaternion full
    // of NaN.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero) == Quaternion::identity);
    // An up parallel to forward still looks the right way.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
}

TEST(QuaternionTest, FromToRotationTakesOneDirectionOntoTheOther) {
    // The inputs have different lengths on purpose, as the rotation depends on direction alone.
    // For opposite vectors the cross product is zero and gives no axis, so one has to be chosen at
    // right angles to the input. The two opposite pairs lie on different axes, so a fixed choice
    // of up or of right would fail one of them.
    const struct {
        Vector3 from, to;
    } cases[] = {
        {Vector3::forward, Vector3::right}, {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::up, Vector3::down},  // opposite: any half turn will do
        {Vector3::right, Vector3::left},    {Vector3::forward, Vector3::forward * 5},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()));
        // The dot of a quaternion with itself is its squared length. A result that is not unit
        // length would scale vectors or drift when multiplied further.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(QuaternionTest, SlerpMidpointIsHalfTheAngleAndLerpClampsT) {
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 170, 0);
    // The two yaws are 160 degrees apart, so half the way is 10 + 80 = 90.
    EXPECT_TRUE(Near(Quaternion::Slerp(a, b, 0.5f).eulerAngles(), {0, 90, 0}, 1e-3f));
    // A t outside 0 to 1 is clamped, so the rotation stops at an end and does not carry on past
    // it.
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b);
    EXPECT_TRUE(Quaternion::Lerp(a, b, -1.0f) == a);
    // Takes the shorter arc even when the quaternions sit in opposite hemispheres.
    const Quaternion c = Quaternion::Euler(0, 350, 0), d = Quaternion::Euler(0, 10, 0);
    // The half angles are 175 and 5 degrees, so the dot product is cos 170, about -0.98. One sign
    // has to be flipped before blending. Without that the midpoint would be a yaw of 180 and
    // forward would come out as back.
    EXPECT_TRUE(Near(Quaternion::Slerp(c, d, 0.5f) * Vector3::forward, Vector3::forward));
}

TEST(QuaternionTest, AngleAxisInverseAndRotateTowards) {
    // The axis has length 2 and must be normalised on the way in. Otherwise the quaternion would
    // not be unit length and would not equal the Euler turn below.
    const Quaternion q = Quaternion::AngleAxis(90, {0, 2, 0});
    EXPECT_TRUE(q == Quaternion::Euler(0, 90, 0));
    float angle = 0;
    Vector3 axis;
    // Both results come back through reference parameters, the angle in degrees.
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 90.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up));

    const Quaternion r = Quaternion::Euler(20, 70, -40);
    EXPECT_TRUE(Quaternion::Inverse(r) * r == Quaternion::identity);
    // Turning a vector and turning it back checks the inverse through its effect on vectors,
    // independently of the tolerance that == applies to quaternions.
    EXPECT_TRUE(Near(Quaternion::Inverse(r) * (r * Vector3(1, 2, 3)), {1, 2, 3}));

    // The last argument is the largest step in degrees, so a 90 degree turn gets 30 degrees along.
    const Quaternion step = Quaternion::RotateTowards(Quaternion::identity, Quaternion::Euler(0, 90, 0), 30);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, step), 30.0f, 1e-2f);
    // A step larger than the 90 degrees left must land on the target and not swing past it.
    EXPECT_TRUE(Quaternion::RotateTowards(Quaternion::identity, q, 200) == q);
}

// --- matrices ----------------------------------------------------------------------------------

TEST(MatrixTest, TrsTimesInverseIsIdentityAndMultiplyPointAppliesScaleRotateMove) {
    // Scale comes first, then rotation, then the move: (0, 0, 1) becomes (0, 0, 2), the yaw of 90
    // turns it to (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    EXPECT_TRUE(Near(trs.MultiplyPoint({0, 0, 1}), {3, 2, 3}));
    EXPECT_TRUE(Near(trs.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3}));
    // A vector is a direction with length, so it takes the scale and the rotation but not the
    // translation.
    EXPECT_TRUE(Near(trs.MultiplyVector({0, 0, 1}), {2, 0, 0}));

    const Matrix4x4 product = trs * trs.inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix4x4::identity.m[i], 1e-5f) << i;
    EXPECT_TRUE(Near(trs.inverse().MultiplyPoint({3, 2, 3}), {0, 0, 1}));
    // A rotation has determinant 1 and the translation adds nothing, which leaves the product of
    // the scales, 2 * 2 * 2 = 8.
    EXPECT_NEAR(trs.determinant(), 8.0f, 1e-4f);
    // A zero scale on y flattens space and cannot be undone. The inverse is then the zero matrix,
    // which callers can test for, and not a matrix of infinities.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero);
}

TEST(MatrixTest, ExtractsPositionRotationAndScale) {
    // The scale differs on each axis, so the rotation read back is right only if each axis has its
    // own scale divided out first.
    const Quaternion rotation = Quaternion::Euler(30, 60, 10);
    const Matrix4x4 trs = Matrix4x4::TRS({4, 5, 6}, rotation, {1, 2, 3});
    EXPECT_TRUE(Near(trs.GetPosition(), {4, 5, 6}));
    EXPECT_TRUE(Near(trs.lossyScale(), {1, 2, 3}));
    EXPECT_TRUE(trs.rotation() == rotation);
    EXPECT_TRUE(Near(trs.transpose().transpose().GetPosition(), {4, 5, 6}));
    // Column-major storage: the translation is in elements 12..14.
    EXPECT_EQ(trs.m[12], 4.0f);
    // The call operator takes row, then column: row 0 of column 3 is element 0 + 3 * 4 = 12, the x
    // of the translation.
    EXPECT_EQ(trs(0, 3), 4.0f);
}

TEST(MatrixTest, PerspectiveMapsNearAndFarToOpenGlDepthRange) {
    // The field of view is vertical and in degrees, followed by aspect, near and far. The camera
    // looks down -z, so the near plane lies at z = -0.5 and the far plane at z = -100.
    // MultiplyPoint has to divide by w for the depths to come out as -1 and 1.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.5f, 100);
    EXPECT_NEAR(projection.MultiplyPoint({0, 0, -0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(projection.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    // Half of the 60 degree view is 30, so at depth 10 the top edge is at tan 30 * 10, about 5.77.
    // It maps to y = 1 because the angle is measured vertically; taken as a horizontal angle the
    // aspect ratio would shift it.
    const float top = std::tan(30 * Mathf::Deg2Rad) * 10;
    EXPECT_NEAR(projection.MultiplyPoint({0, top, -10}).y, 1.0f, 1e-5f);

    // The arguments are left, right, bottom, top, near and far. The far corner in pixels maps to
    // (1, 1) and the origin to (-1, -1), and z = 0 lies halfway between the depth planes.
    const Matrix4x4 ortho = Matrix4x4::Ortho(0, 1280, 0, 720, -1, 1);
    EXPECT_TRUE(Near(ortho.MultiplyPoint({1280, 720, 0}), {1, 1, 0}));
    EXPECT_TRUE(Near(ortho.MultiplyPoint({0, 0, 0}), {-1, -1, 0}));
}

TEST(MatrixTest, LookAtPlacesAnObjectFacingTheTarget) {
    // The matrix places an object in the world and is not a view matrix: the local point 10 units
    // ahead of the eye at z = -10 lands on the target at the origin.
    const Matrix4x4 m = Matrix4x4::LookAt({0, 0, -10}, Vector3::zero, Vector3::up);
    EXPECT_TRUE(Near(m.MultiplyPoint({0, 0, 10}), Vector3::zero));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::right), Vector3::right));
}

TEST(FrustumTest, CullsBoxesOutsideTheViewAndKeepsThoseInside) {
    // A camera at the origin looking down -z in OpenGL view space.
    const Matrix4x4 viewProjection = Matrix4x4::Perspective(90, 1, 1, 100);
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(viewProjection, planes);
    // The second part of Bounds is the half size, so each box is a unit cube. At depth 10 the view
    // is 10 wide to either side, which leaves a centre at x = 9.9 inside.
    const auto visible = [&](Vector3 center) {
        return GeometryUtility::TestPlanesAABB(planes, Bounds{center, Vector3::one * 0.5f});
    };
    EXPECT_TRUE(visible({0, 0, -10}));
    EXPECT_TRUE(visible({9.9f, 0, -10}));  // at the edge of the 90-degree cone
    EXPECT_FALSE(visible({0, 0, 10}));     // behind
    EXPECT_FALSE(visible({20, 0, -10}));   // right of the view
    EXPECT_FALSE(visible({0, 0, -0.2f}));  // before the near plane
    EXPECT_FALSE(visible({0, 0, -150}));   // beyond the far plane
    // Plane 4 is the near plane at z = -1 with its normal pointing into the view, so a point at z
    // = -3 is 2 in front of it. Distances are positive on the visible side.
    EXPECT_NEAR(planes[4].GetDistanceToPoint({0, 0, -3}), 2.0f, 1e-4f);
}

TEST(BoundsTest, EncapsulateContainsAndRays) {
    Bounds box = Bounds::FromCenterSize(Vector3::zero, {2, 2, 2});
    // Growing to a point moves just the sides it lies beyond: x now runs from -1 to 3, while y and
    // z stay at -1 to 1.
    box.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(box.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(box.max(), {3, 1, 1}));
    EXPECT_TRUE(box.Contains({3, 1, 1}));
    EXPECT_FALSE(box.Contains({3.01f, 0, 0}));
    // The second box starts at x = 3, exactly where the first ends. Touching counts as
    // intersecting here, unlike for Rect.
    EXPECT_TRUE(box.Intersects(Bounds{{4, 0, 0}, {1, 1, 1}}));

    float distance = -1;
    // From x = -11 the near side at x = -1 is 10 away. The distance pointer may be left out, as
    // the next two calls do.
    EXPECT_TRUE(box.IntersectRay(Ray({-11, 0, 0}, Vector3::right), &distance));
    EXPECT_NEAR(distance, 10.0f, 1e-5f);
    EXPECT_FALSE(box.IntersectRay(Ray({-11, 0, 0}, Vector3::left)));
    EXPECT_FALSE(box.IntersectRay(Ray({-11, 5, 0}, Vector3::right)));
    // A ray that starts inside reports distance 0, not the distance to the side where it leaves.
    EXPECT_TRUE(box.IntersectRay(Ray(Vector3::zero, Vector3::up), &distance));
    EXPECT_EQ(distance, 0.0f);
}

TEST(RectTest, ContainsIsHalfOpenAndTouchingRectsDoNotOverlap) {
    // The arguments are x, y, width and height, so the right edge is at 110. That edge does not
    // belong to the rect, and neighbours sharing it never both contain a point on it.
    const Rect r(10, 20, 100, 50);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({110, 40}));
    EXPECT_FALSE(r.Overlaps(Rect(110, 20, 10, 10)));
    EXPECT_TRUE(r.Overlaps(Rect(109, 20, 10, 10)));
    EXPECT_TRUE(Rect(10, 20, -5, 5).Contains({7, 22}));  // negative widths measure from the other side
}

// --- vectors -----------------------------------------------------------------------------------

TEST(VectorTest, CrossIsLeftHandedAndAnglesAreSigned) {
    // The order of the operands decides the sign: with the two swapped the result would point
    // left.
    EXPECT_TRUE(Vector3::Cross(Vector3::up, Vector3::forward) == Vector3::right);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, {1, 0, 1}), 45.0f, 1e-4f);
    // The third argument is the axis that gives the sign. Turning right about up is positive,
    // which agrees with a positive yaw.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
    // A zero vector has no direction, and the answer is 0 instead of the NaN that dividing by its
    // length would give.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
}

TEST(VectorTest, EqualityToleratesTinyDifferencesOnly) {
    // A difference of 4e-6 counts as equal and the 1e-4 below does not, so the threshold lies
    // between them.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000004f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
    // A vector this short normalises to zero, not to unit length, so code that uses the result as
    // a direction must allow for zero.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized() == Vector3::zero);
}

TEST(VectorTest, MoveTowardsNeverOvershootsAndLerpClamps) {
    // A step of 5 over a distance of 1 ends exactly on the target.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero, {0, 0, 1}, 5) == Vector3(0, 0, 1));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_TRUE(Vector3::Lerp(Vector3::zero, Vector3::one, 3) == Vector3::one);
    EXPECT_TRUE(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 3) == Vector3::one * 3);
    // The normal has length 3, so the projection must divide by its squared length, 9. Without
    // that the y component would be 1 - 9 = -8 and not 0.
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 1}, Vector3::up * 3), {1, 0, 1}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    // The length is 5 and the limit 1, so both components shrink to a fifth and the direction is
    // kept.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0}));
}

TEST(VectorTest, SmoothDampSettlesOnTheTargetWithoutPassingIt) {
    Vector3 position, velocity;
    const Vector3 target{10, 0, 0};
    float furthest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // SmoothDamp keeps its state in velocity, which it updates by reference, so the same
        // variable must be passed on each frame. 600 frames of 1/60 s are 10 s, many times the
        // smoothing time of 0.3 s.
        position = Vector3::SmoothDamp(position, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
        furthest = std::max(furthest, position.x);
    }
    // There is no tolerance here: even a rounding error past the target would fail.
    EXPECT_LE(furthest, 10.0f);
    EXPECT_TRUE(Near(position, target, 1e-3f));

    // maxSpeed caps the speed however far away the target is.
    float value = 0, speed = 0, fastest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const float before = value;
        value = Mathf::SmoothDamp(value, 100, speed, 0.1f, 50, 1.0f / 60);
        // The distance covered in one frame times 60 is the speed per second. At most 50 a second
        // over a distance of 100 needs at least 2 of the 10 seconds.
        fastest = std::max(fastest, (value - before) * 60);
    }
    // The slack of 0.1 percent covers the rounding in the difference of two nearby floats.
    EXPECT_LE(fastest, 50.0f * 1.001f);
    EXPECT_NEAR(value, 100.0f, 1e-3f);
}

// --- scalar helpers ----------------------------------------------------------------------------

TEST(MathfTest, AnglesTakeTheShortestWayRound) {
    // The result is the start plus a share of the shortest signed difference, and it is not
    // wrapped: 350 + 0.5 * 20 is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.25f), 355.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 2.0f), 370.0f);  // t clamped to 1
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
    // 540 is the same as 180, and an exact half turn reads as positive.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080, 90), 90.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // When the step covers the whole difference the target comes back as it was passed, 10, and
    // not as 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10.0f);
}

TEST(MathfTest, MoveTowardsLerpAndRepeat) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 5), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 2), -2.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 25), 1.0f);
    // Equal ends would divide zero by zero, so the answer is defined as 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
    // Repeat rounds the quotient down, so negative input stays in range: -1 gives 2, where fmod
    // would give -1. A multiple of the length gives 0, not the length.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-3, 3), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // The value climbs to 3 and comes back, so 4 gives 6 - 4 = 2.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(15, 0, 10), 10);
    // Zero counts as positive, so code that multiplies by the sign is never stopped by a 0.
    EXPECT_FLOAT_EQ(Mathf::Sign(0), 1.0f);
}

TEST(MathfTest, ApproximatelyUsesARelativeToleranceWithADenormalFloor) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0f + 2e-6f));
    // The tolerance grows with the values, about one millionth of the larger: 0.5 is within it at
    // a million, while near 1 a difference of 2e-6 is too much.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    // Next to zero a relative tolerance shrinks to nothing, so a few of the smallest denormals are
    // allowed as a floor. 1e-30 is far above that floor and counts as different.
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon * 7));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
}

TEST(MathfTest, RoundingSendsHalvesToEven) {
    // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. The last case is too
    // large for an int and must saturate, because converting such a float directly is undefined in
    // C++.
    const struct {
        float in;
        int out;
    } cases[] = {{0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2},
                 {-2.5f, -2}, {0.49f, 0}, {0.51f, 1}, {-2.6f, -3}, {7, 7},     {1e10f, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::Round(-3.5f), -4.0f);
    // Floor goes down and does not truncate towards zero, so -0.5 gives -1.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    // Converting NaN to int is undefined as well, so it has to be caught before the cast.
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

// --- colours -----------------------------------------------------------------------------------

TEST(ColorTest, HexRoundTripsAndRejectsMalformedText) {
    // Six digits leave alpha at 1 and eight set it. Hex 80 is 128, so that channel is 128 / 255
    // and not exactly one half.
    EXPECT_TRUE(ColorFromHex("FF8000") == Color(1, 128 / 255.0f, 0, 1));
    EXPECT_TRUE(ColorFromHex("ff800080") == Color(1, 128 / 255.0f, 0, 128 / 255.0f));
    // Covers empty text, wrong lengths, a leading hash, a letter that is no hex digit and a space
    // inside. The result is an optional, so callers must check it before use.
    for (const char* bad : {"", "FF80", "#FF8000", "GG8000", "FF80001", "FF 800"})
        EXPECT_FALSE(ColorFromHex(bad).has_value()) << bad;
    EXPECT_EQ(ToHex(Color::yellow), "FFEB04");
    EXPECT_EQ(ToHex(*ColorFromHex("12ab9F")), "12AB9F");
    // Channels are clamped to 0 to 1 before they are scaled. 0.5 * 255 is 127.5, which rounds to
    // 128, hex 80. Alpha is not written.
    EXPECT_EQ(ToHex(Color(2, -1, 0.5f)), "FF0080");
    EXPECT_EQ(Color32::FromColor(Color::clear), (Color32{0, 0, 0, 0}));
}

}  // namespace
}  // namespace engine
