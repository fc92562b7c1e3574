// A stand-in for a city's road surface, shared by the physics and navigation benchmarks: a
// 2000 x 2000 m square with roads 12 m wide every 100 m in both directions, in 10 m segments.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector.h"

namespace bench {

struct RoadGrid {
    static constexpr float kSize = 2000;
    static constexpr float kSpacing = 100;
    static constexpr float kWidth = 12;
    static constexpr float kSegment = 10;

    std::vector<engine::Vector3> vertices;
    std::vector<int32_t> indices;

    RoadGrid() {
        const float half = kSize * 0.5f;
        for (float line = -half; line <= half; line += kSpacing) {
            for (float along = -half; along < half; along += kSegment) {
                Quad(line - kWidth / 2, along, line + kWidth / 2, along + kSegment);  // running along z
                Quad(along, line - kWidth / 2, along + kSegment, line + kWidth / 2);  // running along x
            }
        }
    }

    // The middle of a road, for placing vehicles: road `line` (0..20), `along` metres from the west.
    static engine::Vector3 OnRoad(int line, float along, float height) {
        return {-kSize * 0.5f + line * kSpacing, height, -kSize * 0.5f + along};
    }

private:
    void Quad(float x0, float z0, float x1, float z1) {
        const auto first = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
};

}  // namespace bench
