/*
 * Every draw comes from one generator, created and seeded from std::random_device on first use and
 * reseeded by InitState. The integer and float draws each turn one 32-bit output into a number,
 * and the geometric draws are built on the float ones. Because rejection loops take a varying
 * number of outputs, adding or reordering calls changes all that follow for the same seed.
 */
#include "platform/engine/Random.h"

#include <random>

namespace engine {
namespace {

// xoshiro128** (Blackman and Vigna): small, fast and the same everywhere.
struct Xoshiro128 {
    uint32_t s[4];

    // k must stay in 1..31, since shifting a 32-bit value by 32 is undefined.
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    uint32_t Next() {
        const uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }

    void Seed(uint64_t seed) {
        // splitmix64 spreads any seed, 0 included, over the whole state.
        for (int i = 0; i < 4; i += 2) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            s[i] = static_cast<uint32_t>(z);
            s[i + 1] = static_cast<uint32_t>(z >> 32);
        }
        // An all-zero state would make Next return 0 forever.
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }
};

Xoshiro128& Generator() {
    static Xoshiro128 generator = [] {
        std::random_device device;
        Xoshiro128 g{};
        g.Seed((uint64_t{device()} << 32) | device());
        return g;
    }();
    return generator;
}

}  // namespace

void Random::InitState(uint64_t seed) {
    Generator().Seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the difference can overflow int: -2147483648 to 2147483647 gives
    // 4294967295, which still fits.
    const auto span = static_cast<uint32_t>(int64_t{maxExclusive} - minInclusive);
    // Lemire's multiply-and-reject: unbiased without a division in the common case.
    uint64_t product = uint64_t{Generator().Next()} * span;
    if (static_cast<uint32_t>(product) < span) {
        // This is 2^32 mod span. For span 6 it is 4, so low halves 0..3 are redrawn and each
        // result keeps equally many outputs.
        const uint32_t threshold = (0u - span) % span;
        while (static_cast<uint32_t>(product) < threshold) product = uint64_t{Generator().Next()} * span;
    }
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(product >> 32));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
    return static_cast<float>(Generator().Next() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    const float value = minInclusive * (1.0f - t) + maxInclusive * t;
    // Rounding could push the blend just past an end; ordering the bounds also lets the arguments
    // come reversed.
    return Mathf::Clamp(value, Mathf::Min(minInclusive, maxInclusive),
                        Mathf::Max(minInclusive, maxInclusive));
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the cube's corners are redrawn; about 52% of draws are kept.
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float sqr = p.sqrMagnitude();
        // Points within 0.001 of the centre are redrawn, as dividing by a tiny length would be
        // inaccurate or divide by zero.
        if (sqr > 1e-6f) return p / std::sqrt(sqr);
    }
}

Quaternion Random::Rotation() {
    // Shoemake's uniform rotation from three uniform numbers.
    const float u1 = Value(), u2 = Value() * 2.0f * Mathf::PI, u3 = Value() * 2.0f * Mathf::PI;
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

}  // namespace engine
