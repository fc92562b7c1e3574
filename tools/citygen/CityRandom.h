// The generator's random numbers: SplitMix64, so a seed gives the same city on every compiler and
// standard library (the standard distributions are not portable).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace citygen {

class CityRandom {
public:
    explicit CityRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float low, float high) { return low + (high - low) * Unit(); }
    // Uniform in [0, count); 0 when count is not positive.
    int Index(int count) { return count > 0 ? static_cast<int>(Next() % static_cast<uint64_t>(count)) : 0; }
    bool Chance(float probability) { return Unit() < probability; }

    template <typename T>
    void Shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) std::swap(items[i], items[Index(i + 1)]);
    }

private:
    uint64_t state_;
};

}  // namespace citygen
