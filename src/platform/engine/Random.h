// The game's one shared random generator (xoshiro128**, seeded through splitmix64), so a seed gives
// the same sequence on every machine and library version. Main thread only: it has no lock. Code on
// other threads (GUIDs, network jitter) uses its own generator.
#pragma once

#include <cstdint>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {

class Random {
public:
    // Restarts the sequence; the state is seeded from the operating system at start-up.
    static void InitState(uint64_t seed);

    // minInclusive..maxExclusive-1; minInclusive when maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // min..max, both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // 0..1, both ends included.
    static float Value();

    // A point inside (or on) the unit sphere / circle, uniformly distributed.
    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    // A point on the surface of the unit sphere.
    static Vector3 OnUnitSphere();
    // A uniformly distributed rotation.
    static Quaternion Rotation();
};

}  // namespace engine
