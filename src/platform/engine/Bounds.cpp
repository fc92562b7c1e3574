/*
 * Implements the plane, ray and box arithmetic behind picking and culling. Boxes are stored as
 * centre and half size, so growing one goes through its corners and back. For culling,
 * CalculateFrustumPlanes turns a matrix into six inward-facing planes, and TestPlanesAABB then
 * checks a box against them.
 */
#include "platform/engine/Bounds.h"

#include <algorithm>

namespace engine {

Plane Plane::FromNormalAndPoint(Vector3 normal, Vector3 point) {
    const Vector3 unit = normal.normalized();
    // With normal (0, 2, 0) and point (0, 3, 0) the unit normal is (0, 1, 0) and distance is -3,
    // so a point at height 5 measures 2.
    return {unit, -Vector3::Dot(unit, point)};
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    // A parallel ray would divide by almost zero below. A ray lying in the plane is reported as a
    // miss too.
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0;
        return false;
    }
    // From height 5 straight down onto the ground plane, along is -1 and toPlane is -5, so enter
    // is 5. A ray starting exactly on the plane gets 0 and returns false.
    enter = toPlane / along;
    return enter > 0;
}

void Bounds::Encapsulate(Vector3 point) {
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
}

bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
    // Slab test: the ray's parameter range inside each pair of faces must overlap.
    const Vector3 lo = min(), hi = max();
    // Starting at 0 rather than minus infinity rejects boxes behind the origin, because their exit
    // is negative.
    float enter = 0.0f, exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis], direction = ray.direction[axis];
        // A ray parallel to this pair of faces never crosses them, so it can only hit if its
        // origin already lies between them.
        if (std::fabs(direction) < 1e-8f) {
            if (origin < lo[axis] || origin > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin) / direction, t1 = (hi[axis] - origin) / direction;
        // A negative direction meets the upper face first, so the two are put in order.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    if (distance) *distance = enter;
    return true;
}

namespace GeometryUtility {

void CalculateFrustumPlanes(const Matrix4x4& viewProjection, std::span<Plane, 6> planes) {
    // Gribb-Hartmann: in clip space a point is inside when -w <= x, y, z <= w, so each plane is the
    // bottom row plus or minus another row.
    const Vector4 x = viewProjection.GetRow(0), y = viewProjection.GetRow(1), z = viewProjection.GetRow(2),
                  w = viewProjection.GetRow(3);
    const Vector4 rows[6] = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (int i = 0; i < 6; ++i) {
        const Vector3 normal = ToVector3(rows[i]);
        const float length = normal.magnitude();
        // Dividing the whole row by the normal's length makes distance a true length: (2, 0, 0, 6)
        // becomes normal (1, 0, 0) and distance 3. A zero normal is kept as it is to avoid
        // dividing by zero.
        planes[i] = length > 0 ? Plane(normal / length, rows[i].w / length) : Plane(normal, rows[i].w);
    }
}

bool TestPlanesAABB(std::span<const Plane, 6> planes, const Bounds& bounds) {
    for (const Plane& plane : planes) {
        // The box corner furthest along the normal decides.
        const Vector3 n = plane.normal;
        // For normal (1, 0, 0), distance 0 and half size 2, a centre at x = -3 gives -3 + 2 = -1
        // and is outside, while x = -1 gives 1 and passes.
        const float reach = std::fabs(n.x) * bounds.extents.x + std::fabs(n.y) * bounds.extents.y +
                            std::fabs(n.z) * bounds.extents.z;
        if (plane.GetDistanceToPoint(bounds.center) + reach < 0) return false;
    }
    return true;
}

}  // namespace GeometryUtility

}  // namespace engine
