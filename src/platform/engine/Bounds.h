// Axis-aligned boxes, rays and planes, and the frustum tests the renderer culls with.
#pragma once

#include <span>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector.h"

namespace engine {

// A half-line; direction is normalised on construction.
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(direction.normalized()) {}
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance == 0; normal is a unit vector.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    Plane() = default;
    constexpr Plane(Vector3 unitNormal, float distance) : normal(unitNormal), distance(distance) {}
    // The plane through point facing along normal (normalised here).
    static Plane FromNormalAndPoint(Vector3 normal, Vector3 point);

    // Positive on the side the normal points to.
    constexpr float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    constexpr bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0; }
    // Distance along the ray to the plane; false (and 0) when the ray is parallel to the plane and false
    // with a negative distance when the plane lies behind the ray.
    bool Raycast(const Ray& ray, float& enter) const;
};

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    static constexpr Bounds FromCenterSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }
    static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }

    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr Vector3 size() const { return extents * 2.0f; }
    void SetMinMax(Vector3 min, Vector3 max) { *this = FromMinMax(min, max); }

    // Grows the box to take in point (or the other box).
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Grows every side by amount / 2.
    void Expand(float amount) { extents = extents + Vector3::one * (amount * 0.5f); }

    // Faces included.
    constexpr bool Contains(Vector3 point) const;
    // Touching faces intersect.
    constexpr bool Intersects(const Bounds& other) const;
    // True when the ray meets the box; distance is 0 when the origin is inside.
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
};

constexpr bool Bounds::Contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
constexpr bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

namespace GeometryUtility {

// The six planes of the view frustum of an OpenGL clip-space viewProjection, normals pointing inside,
// in the order left, right, bottom, top, near, far.
void CalculateFrustumPlanes(const Matrix4x4& viewProjection, std::span<Plane, 6> planes);
// False when the box lies wholly outside one of the planes (conservative: boxes near a frustum
// corner may pass).
bool TestPlanesAABB(std::span<const Plane, 6> planes, const Bounds& bounds);

}  // namespace GeometryUtility

}  // namespace engine
