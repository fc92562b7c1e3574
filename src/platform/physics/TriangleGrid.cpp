/*
 * Casts rays against a triangle mesh through a flat grid over x and z. The constructor scales the
 * triangles, picks a cell size and lists in each cell the triangles whose ground rectangle
 * overlaps it. Raycast clips the ray to the mesh's box and walks the cells under it, while
 * TestCell narrows one shared nearest distance from cell to cell.
 */
#include "platform/physics/TriangleGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr int kMaxCellsPerSide = 2048;
constexpr float kMaxCellsPerTriangle = 16;
// Direction components and determinants this small count as zero, so they are never divided by.
constexpr float kParallel = 1e-9f;
}  // namespace

TriangleGrid::TriangleGrid(const CollisionMesh& mesh, Vector3 scale) {
    const int triangles = mesh.triangleCount();
    triangles_.reserve(triangles);
    // The mesh needs at least one triangle: its first vertex seeds the box, and the average size
    // below divides by the count.
    Vector3 min = Vector3::Scale(mesh.vertices[mesh.indices[0]], scale), max = min;
    for (int t = 0; t < triangles; ++t) {
        const Vector3 a = Vector3::Scale(mesh.vertices[mesh.indices[3 * t]], scale);
        const Vector3 b = Vector3::Scale(mesh.vertices[mesh.indices[3 * t + 1]], scale);
        const Vector3 c = Vector3::Scale(mesh.vertices[mesh.indices[3 * t + 2]], scale);
        triangles_.push_back({a, b - a, c - a});
        min = Vector3::Min(min, Vector3::Min(a, Vector3::Min(b, c)));
        max = Vector3::Max(max, Vector3::Max(a, Vector3::Max(b, c)));
    }
    bounds_ = Bounds::FromMinMax(min, max);

    // Cells half as wide as a typical triangle: a cast tests the two or three triangles over its
    // cell. A limit on the cell count keeps sparse meshes (a few long roads) small.
    const float width = Mathf::Max(max.x - min.x, 1e-3f), depth = Mathf::Max(max.z - min.z, 1e-3f);
    auto extent = [](const Triangle& t, Vector3& lo, Vector3& hi) {
        lo = Vector3::Min(t.a, Vector3::Min(t.a + t.ab, t.a + t.ac));
        hi = Vector3::Max(t.a, Vector3::Max(t.a + t.ab, t.a + t.ac));
    };
    double extents = 0;
    for (const Triangle& t : triangles_) {
        Vector3 lo, hi;
        extent(t, lo, hi);
        extents += Mathf::Max(hi.x - lo.x, hi.z - lo.z);
    }
    cellSize_ = Mathf::Max(static_cast<float>(extents / triangles) * 0.5f, 1e-3f);
    // Raises the cell size until there are roughly 16 cells per triangle at most; the next line
    // caps each side at 2048. Two triangles 10 wide on a 10 by 10 mesh start at 5, above the limit
    // sqrt(100 / 32) = 1.77, so the grid is 2 by 2.
    cellSize_ = Mathf::Max(cellSize_, std::sqrt(width * depth / (kMaxCellsPerTriangle * triangles)));
    cellSize_ = Mathf::Max(cellSize_, Mathf::Max(width, depth) / kMaxCellsPerSide);
    across_ = std::max(1, static_cast<int>(std::ceil(width / cellSize_)));
    along_ = std::max(1, static_cast<int>(std::ceil(depth / cellSize_)));

    auto cellRange = [&](int t, int& x0, int& x1, int& z0, int& z1) {
        Vector3 lo, hi;
        extent(triangles_[t], lo, hi);
        lo = lo - min;
        hi = hi - min;
        x0 = std::clamp(static_cast<int>(lo.x / cellSize_), 0, across_ - 1);
        // The far edge falls one past the last cell, 10 / 5 = 2 in a grid 2 across, so it is
        // clamped to 1.
        x1 = std::clamp(static_cast<int>(hi.x / cellSize_), 0, across_ - 1);
        z0 = std::clamp(static_cast<int>(lo.z / cellSize_), 0, along_ - 1);
        z1 = std::clamp(static_cast<int>(hi.z / cellSize_), 0, along_ - 1);
    };
    // Two passes: count per cell, then fill.
    cellStart_.assign(static_cast<size_t>(across_) * along_ + 1, 0);
    for (int t = 0; t < triangles; ++t) {
        int x0, x1, z0, z1;
        cellRange(t, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z) {
            // Counts go one slot late so that the running sum turns them into start offsets:
            // counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
            for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(z) * across_ + x + 1];
        }
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellTriangles_.resize(cellStart_.back());
    // A copy serves as write positions, because cellStart_ must keep the starts.
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int t = 0; t < triangles; ++t) {
        int x0, x1, z0, z1;
        cellRange(t, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) cellTriangles_[fill[static_cast<size_t>(z) * across_ + x]++] = t;
        }
    }
}

bool TriangleGrid::TestCell(int cell, Vector3 origin, Vector3 direction, float& nearest, Vector3& normal,
                            int& triangle) const {
    bool found = false;
    for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const int t = static_cast<int>(cellTriangles_[i]);
        const Vector3 a = triangles_[t].a, ab = triangles_[t].ab, ac = triangles_[t].ac;
        // Moller-Trumbore; a positive determinant means the ray meets the front face.
        const Vector3 p = Vector3::Cross(direction, ac);
        const float determinant = Vector3::Dot(ab, p);
        if (determinant <= kParallel) continue;
        const float inverse = 1.0f / determinant;
        const Vector3 s = origin - a;
        const float u = Vector3::Dot(s, p) * inverse;
        if (u < 0 || u > 1) continue;
        const Vector3 q = Vector3::Cross(s, ab);
        const float v = Vector3::Dot(direction, q) * inverse;
        if (v < 0 || u + v > 1) continue;
        const float distance = Vector3::Dot(ac, q) * inverse;
        // Hits at or behind the origin do not count, and on a tie the earlier hit stays. Distances
        // are in lengths of direction.
        if (distance <= 0 || distance >= nearest) continue;
        nearest = distance;
        normal = Vector3::Cross(ab, ac).normalized();
        triangle = t;
        found = true;
    }
    return found;
}

bool TriangleGrid::Raycast(Vector3 origin, Vector3 direction, float maxDistance, float& distance,
                           Vector3& normal, int& triangle) const {
    // Clip the ray to the mesh's box.
    float enter = 0, leave = maxDistance;
    const Vector3 lo = bounds_.min(), hi = bounds_.max();
    for (int axis = 0; axis < 3; ++axis) {
        if (Mathf::Abs(direction[axis]) < kParallel) {
            // A ray parallel to these two planes never crosses them, so it must already lie
            // between them.
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis],
              t1 = (hi[axis] - origin[axis]) / direction[axis];
        // A negative direction meets the far plane first.
        if (t0 > t1) std::swap(t0, t1);
        enter = Mathf::Max(enter, t0);
        leave = Mathf::Min(leave, t1);
        if (enter > leave) return false;
    }

    // Walk the cells under the ray's ground track, nearest first.
    const Vector3 start = origin + direction * enter - lo;
    int x = std::clamp(static_cast<int>(start.x / cellSize_), 0, across_ - 1);
    int z = std::clamp(static_cast<int>(start.z / cellSize_), 0, along_ - 1);
    const int stepX = direction.x > 0 ? 1 : -1, stepZ = direction.z > 0 ? 1 : -1;
    auto boundary = [&](int cell, int step, float from, float speed) {
        if (Mathf::Abs(speed) < kParallel) return Mathf::Infinity;
        const float edge = (cell + (step > 0 ? 1 : 0)) * cellSize_;
        // Distance from the ray's origin, hence the added enter: in cell 0 of size 5, from 2 at
        // speed 0.5 with enter 1, the edge is reached at 1 + 3 / 0.5 = 7.
        return enter + (edge - from) / speed;
    };
    float nextX = boundary(x, stepX, start.x, direction.x);
    float nextZ = boundary(z, stepZ, start.z, direction.z);
    const float deltaX =
        Mathf::Abs(direction.x) < kParallel ? Mathf::Infinity : cellSize_ / Mathf::Abs(direction.x);
    const float deltaZ =
        Mathf::Abs(direction.z) < kParallel ? Mathf::Infinity : cellSize_ / Mathf::Abs(direction.z);

    float nearest = maxDistance;
    bool found = false;
    for (;;) {
        found |= TestCell(z * across_ + x, origin, direction, nearest, normal, triangle);
        const float exit = Mathf::Min(nextX, nextZ);
        // A triangle can reach beyond this cell, so a hit may lie in a later one; the walk ends
        // only when the cell's exit is past the nearest hit. A vertical ray has an infinite exit
        // and stops after one cell.
        if (exit > nearest || exit > leave) break;  // nothing nearer lies in later cells
        if (nextX < nextZ) {
            x += stepX;
            nextX += deltaX;
            if (x < 0 || x >= across_) break;
        } else {
            z += stepZ;
            nextZ += deltaZ;
            if (z < 0 || z >= along_) break;
        }
    }
    // On a miss, distance, normal and triangle keep the caller's values.
    if (found) distance = nearest;
    return found;
}

}  // namespace engine
