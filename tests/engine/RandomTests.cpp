// The shared generator: the same seed gives the same game everywhere, and ranges keep their ends.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

namespace engine {
namespace {

// Reseeds the shared generator and then draws floats, integers, a direction and a rotation, so a
// change in how many numbers one of them consumes shifts what follows. Integers below 1000 fit a
// float exactly, which lets one vector hold all the draws.
std::vector<float> Draws(uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> values;
    for (int i = 0; i < 8; ++i) values.push_back(Random::Value());
    for (int i = 0; i < 8; ++i) values.push_back(static_cast<float>(Random::Range(0, 1000)));
    values.push_back(Random::OnUnitSphere().x);
    values.push_back(Random::Rotation().w);
    return values;
}

TEST(RandomTest, ASeedReplaysTheSameSequence) {
    EXPECT_EQ(Draws(42), Draws(42));
    // Zero is a seed like the others and must replay too.
    EXPECT_EQ(Draws(0), Draws(0));
    EXPECT_NE(Draws(42), Draws(43));
}

TEST(RandomTest, TheAlgorithmIsPinned) {
    // Saved games and replays rely on these numbers never changing between builds or machines.
    Random::InitState(12345);
    // A braced list is evaluated from left to right, so the three draws keep their order. As
    // function arguments their order would be unspecified.
    const std::vector<int> first = {Random::Range(0, 1000000), Random::Range(0, 1000000),
                                    Random::Range(0, 1000000)};
    EXPECT_EQ(first, (std::vector<int>{538890, 581685, 478554}));
}

TEST(RandomTest, IntegerRangeExcludesItsMaximum) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
        const int value = Random::Range(-1, 2);
        ASSERT_GE(value, -1);
        ASSERT_LT(value, 2);
        seen.insert(value);
    }
    // With 3000 draws over three values, each is practically certain to appear.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed integer range returns its first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(3, 4), 3);
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which overflows an int, so the generator needs a
        // wider or unsigned type for it.
        const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(wide, std::numeric_limits<int>::max());
    }
}

TEST(RandomTest, FloatRangesIncludeBothEnds) {
    Random::InitState(11);
    for (int i = 0; i < 2000; ++i) {
        // Scaling a fraction onto 0.1 to 0.3 can round past an end, which the checks without
        // tolerance would catch.
        const float value = Random::Range(0.1f, 0.3f);
        ASSERT_GE(value, 0.1f);
        ASSERT_LE(value, 0.3f);
        // Reversed float ends still span the range between them, unlike the integer version.
        const float reversed = Random::Range(2.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 2.0f);
        const float unit = Random::Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
    EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, GeometricSamplesStayOnOrInsideTheUnitShapes) {
    Random::InitState(3);
    for (int i = 0; i < 500; ++i) {
        // The inside shapes may not exceed 1 even by rounding, while a point on the sphere may
        // miss it by 1e-5.
        ASSERT_LE(Random::InsideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(Random::InsideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::OnUnitSphere().magnitude(), 1.0f, 1e-5f);
        const Quaternion q = Random::Rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace engine
