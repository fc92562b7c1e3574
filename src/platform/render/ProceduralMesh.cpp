/*
 * Generates simple meshes in code: boxes, grids, cylinders, wheels and profiles swept along a
 * path. Each function adds vertices to a Builder, joins them by the returned or computed indices
 * into clockwise faces, and has Build copy the result into a new Mesh. Tube and Annulus supply the
 * round parts shared by cylinder and wheel. Where a hard edge is wanted, the adjoining surfaces
 * get vertices of their own instead of sharing them.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

namespace engine {

namespace {

// Collects vertices and triangles, then hands them to a mesh in one go.
struct Builder {
    // These three lists stay equally long, because Add appends to all of them; an index means the
    // same vertex in each.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    // There is one sub-mesh to begin with. Quad and Triangle do not check their sub-mesh number,
    // so a shape using more must resize this first.
    std::vector<std::vector<uint32_t>> subMeshes{1};

    uint32_t Add(Vector3 position, Vector3 normal, Vector2 texture) {
        positions.push_back(position);
        normals.push_back(normal);
        uv.push_back(texture);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    // a, b, c, d clockwise as seen from the side the face looks to.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int subMesh = 0) {
        auto& list = subMeshes[static_cast<size_t>(subMesh)];
        // Splits the quad along the diagonal from a to c; both triangles keep the clockwise order.
        list.insert(list.end(), {a, b, c, a, c, d});
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c, int subMesh = 0) {
        subMeshes[static_cast<size_t>(subMesh)].insert(subMeshes[static_cast<size_t>(subMesh)].end(),
                                                       {a, b, c});
    }
    // A flat rectangle around centre spanned by the half axes u and v; Cross(u, v) must point the way
    // the face looks, which makes the corners below run clockwise seen from the front.
    void Face(Vector3 centre, Vector3 normal, Vector3 u, Vector3 v) {
        // Four new vertices for every face, so neighbouring faces never share a normal and their
        // edge stays sharp.
        const uint32_t a = Add(centre - u - v, normal, {0, 0});
        const uint32_t b = Add(centre + u - v, normal, {1, 0});
        const uint32_t c = Add(centre + u + v, normal, {1, 1});
        const uint32_t d = Add(centre - u + v, normal, {0, 1});
        Quad(a, b, c, d);
    }

    std::shared_ptr<Mesh> Build(std::string name) const {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUVs(uv);
        // The vertices are in place before the triangles that index them, and the sub-mesh count
        // before the lists are assigned by number.
        mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
        for (size_t i = 0; i < subMeshes.size(); ++i) mesh->SetTriangles(subMeshes[i], static_cast<int>(i));
        return mesh;
    }
};

}  // namespace

// Six separate faces, 24 vertices and 12 triangles, centred on the origin.
std::shared_ptr<Mesh> ProceduralMesh::Box(Vector3 size) {
    Builder b;
    const Vector3 half = size * 0.5f;
    for (const Vector3 normal :
         {Vector3::right, Vector3::left, Vector3::up, Vector3::down, Vector3::forward, Vector3::back}) {
        // The first axis must not be parallel to the normal, or the cross product below would be
        // zero; top and bottom therefore use forward.
        const Vector3 uAxis = std::fabs(normal.y) > 0.5f ? Vector3::forward : Vector3::up;
        const Vector3 vAxis = Vector3::Cross(normal, uAxis);
        // Scaling by the half size keeps only the matching part: for size (2, 4, 6) the right face
        // is centred at (1, 0, 0) with half axes (0, 2, 0) and (0, 0, 3).
        b.Face(Vector3::Scale(normal, half), normal, Vector3::Scale(uAxis, half),
               Vector3::Scale(vAxis, half));
    }
    return b.Build("Box");
}

// A flat grid centred on the origin, with size.y measured along z. At least one segment each way
// avoids dividing by zero, and inner vertices are shared: 2 by 1 segments give 6 vertices and 2
// quads.
std::shared_ptr<Mesh> ProceduralMesh::Plane(Vector2 size, int segmentsX, int segmentsZ) {
    segmentsX = std::max(1, segmentsX);
    segmentsZ = std::max(1, segmentsZ);
    Builder b;
    const int columns = segmentsX + 1;
    for (int z = 0; z <= segmentsZ; ++z) {
        for (int x = 0; x <= segmentsX; ++x) {
            const float u = float(x) / segmentsX, v = float(z) / segmentsZ;
            b.Add({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vector3::up, {u, v});
        }
    }
    for (int z = 0; z < segmentsZ; ++z) {
        for (int x = 0; x < segmentsX; ++x) {
            // Vertices were added row by row along x, so with 3 columns the point (1, 1) has index
            // 4.
            const auto at = [&](int cx, int cz) { return static_cast<uint32_t>(cz * columns + cx); };
            // Seen from above: +z away from the viewer, +x to the right; clockwise is this order.
            b.Quad(at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x + 1, z));
        }
    }
    return b.Build("Plane");
}

namespace {

// A point of the unit ring around an axis: angle 0 points along `zero`, angles grow towards `quarter`.
Vector3 RingPoint(Vector3 zero, Vector3 quarter, float angle) {
    // The result has length 1 only if both axes are unit vectors at right angles.
    return zero * std::cos(angle) + quarter * std::sin(angle);
}

// Side strip between two rings around `axis` (from base to base + axis * length), facing outward.
void Tube(Builder& b, Vector3 axis, Vector3 zero, float radius, Vector3 base, float length, int segments,
          int subMesh) {
    const Vector3 quarter = Vector3::Cross(axis, zero);
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    // One more step than there are segments: the last pair repeats the first position with u = 1,
    // so the texture ends there instead of running back to 0 across the last quad.
    for (int i = 0; i <= segments; ++i) {
        const float angle = 2 * Mathf::PI * i / segments;
        const Vector3 dir = RingPoint(zero, quarter, angle);
        b.Add(base + dir * radius, dir, {float(i) / segments, 0});
        b.Add(base + dir * radius + axis * length, dir, {float(i) / segments, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Each step added a base vertex and then a top one, so from `first` the base vertices lie
        // at even offsets and the top ones at odd offsets.
        const uint32_t a = first + 2 * i, top = a + 1, next = a + 2, nextTop = a + 3;
        b.Quad(a, next, nextTop, top, subMesh);
    }
}

// A flat ring (or disc when inner is 0) facing along normal, around centre.
void Annulus(Builder& b, Vector3 normal, Vector3 zero, Vector3 centre, float inner, float outer, int segments,
             int subMesh) {
    const Vector3 quarter = Vector3::Cross(normal, zero);
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (int i = 0; i <= segments; ++i) {
        const float angle = 2 * Mathf::PI * i / segments;
        const Vector3 dir = RingPoint(zero, quarter, angle);
        // Maps the ring flat onto a circle in the texture, with the inner edge in proportion: for
        // radii 0.5 and 1 at angle 0, the outer point gets (1, 0.5) and the inner one (0.75, 0.5).
        const Vector2 uvOuter{0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)};
        const Vector2 uvInner = Vector2{0.5f, 0.5f} + (uvOuter - Vector2{0.5f, 0.5f}) * (inner / outer);
        b.Add(centre + dir * inner, normal, uvInner);
        b.Add(centre + dir * outer, normal, uvOuter);
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t in = first + 2 * i, out = in + 1, nextIn = in + 2, nextOut = in + 3;
        if (inner > 0)
            b.Quad(in, out, nextOut, nextIn, subMesh);
        else
            b.Triangle(in, out, nextOut, subMesh);  // a disc: the inner ring is one point
    }
}

}  // namespace

// Upright and centred on the origin. The caps repeat the rim positions with normals along the
// axis, so light breaks sharply at the edge. With 16 segments this makes 102 vertices and 64
// triangles.
std::shared_ptr<Mesh> ProceduralMesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    Builder b;
    Tube(b, Vector3::up, Vector3::forward, radius, Vector3::down * (height / 2), height, segments, 0);
    Annulus(b, Vector3::up, Vector3::forward, Vector3::up * (height / 2), 0, radius, segments, 0);
    Annulus(b, Vector3::down, Vector3::forward, Vector3::down * (height / 2), 0, radius, segments, 0);
    return b.Build("Cylinder");
}

// The axle runs along x. Tread and outer side rings go to sub-mesh 0, the two discs inside
// rimRadius to sub-mesh 1, so they can have different materials.
std::shared_ptr<Mesh> ProceduralMesh::Wheel(float radius, float width, float rimRadius, int segments) {
    segments = std::max(6, segments);
    // A rim wider than the wheel would turn the side rings inside out.
    rimRadius = Mathf::Clamp(rimRadius, 0.0f, radius);
    Builder b;
    b.subMeshes.resize(2);
    const float half = width / 2;
    Tube(b, Vector3::right, Vector3::up, radius, Vector3::left * half, width, segments, 0);
    Annulus(b, Vector3::right, Vector3::up, Vector3::right * half, rimRadius, radius, segments, 0);
    Annulus(b, Vector3::left, Vector3::up, Vector3::left * half, rimRadius, radius, segments, 0);
    Annulus(b, Vector3::right, Vector3::up, Vector3::right * half, 0, rimRadius, segments, 1);
    Annulus(b, Vector3::left, Vector3::up, Vector3::left * half, 0, rimRadius, segments, 1);
    return b.Build("Wheel");
}

// Sweeps the profile along the path: profile x is measured to the right of the travel direction, y
// along the local up. The result is an open strip, without end caps. Too few points give a warning
// and an empty mesh, not a null pointer.
std::shared_ptr<Mesh> ProceduralMesh::Extrude(std::span<const Vector2> profile, std::span<const Vector3> path,
                                              Vector3 up) {
    // Drop repeated points: they have no direction.
    std::vector<Vector3> points;
    points.reserve(path.size());
    for (const Vector3& p : path) {
        // The limit is a squared length, so points closer than 0.00001 are dropped. Comparing with
        // the last kept point lets many tiny steps add up until one counts.
        if (points.empty() || (p - points.back()).sqrMagnitude() > 1e-10f) points.push_back(p);
    }
    Builder b;
    if (points.size() < 2 || profile.size() < 2) {
        Log::Warning("Extrude needs a path of two distinct points and a profile of two points ({} and {}).",
                     points.size(), profile.size());
        return b.Build("Extrusion");
    }
    // A frame per path point: the direction of travel averaged over both neighbours.
    std::vector<Vector3> rights(points.size()), ups(points.size());
    std::vector<float> along(points.size(), 0);
    for (size_t i = 0; i < points.size(); ++i) {
        // The first and last point have one neighbour only, so their direction is that of the
        // single segment there.
        const Vector3 prev = points[i > 0 ? i - 1 : i], next = points[i + 1 < points.size() ? i + 1 : i];
        Vector3 forward = (next - prev).normalized();
        Vector3 right = Vector3::Cross(up, forward).normalized();
        // A path running along `up` has no sideways direction of its own, so a fixed one stands
        // in.
        if (right.sqrMagnitude() == 0) right = Vector3::right;
        rights[i] = right;
        ups[i] = Vector3::Cross(forward, right).normalized();
        // Distance travelled becomes the v coordinate in world units, so the texture repeats by
        // length: segments of 3 and 4 give 0, 3 and 7.
        if (i > 0) along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    }
    float profileLength = 0;
    for (size_t s = 1; s < profile.size(); ++s)
        profileLength += Vector2::Distance(profile[s - 1], profile[s]);
    float profileAt = 0;
    for (size_t s = 0; s + 1 < profile.size(); ++s) {
        const Vector2 p0 = profile[s], p1 = profile[s + 1];
        // Across the profile, u is the share of its total length: pieces of 2 and 6 give 0, 0.25
        // and 1. The check covers a profile whose points all coincide.
        const float u0 = profileLength > 0 ? profileAt / profileLength : 0;
        profileAt += Vector2::Distance(p0, p1);
        const float u1 = profileLength > 0 ? profileAt / profileLength : 1;
        // Every profile piece begins a new strip with its own vertices, doubling those at the
        // joint, so smoothing runs along the path but not across profile corners.
        const uint32_t first = static_cast<uint32_t>(b.positions.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3 at0 = points[i] + rights[i] * p0.x + ups[i] * p0.y;
            const Vector3 at1 = points[i] + rights[i] * p1.x + ups[i] * p1.y;
            // The zero normals are placeholders that keep the lists equally long until
            // RecalculateNormals fills them in.
            b.Add(at0, Vector3::zero, {u0, along[i]});
            b.Add(at1, Vector3::zero, {u1, along[i]});
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const uint32_t a0 = first + static_cast<uint32_t>(2 * i), a1 = a0 + 1, n0 = a0 + 2, n1 = a0 + 3;
            // A profile running left to right faces up: seen from above, clockwise is a0, n0, n1, a1.
            b.Quad(a0, n0, n1, a1);
        }
    }
    auto mesh = b.Build("Extrusion");
    // Has to follow Build, because the normals are worked out from the finished triangles.
    mesh->RecalculateNormals();
    return mesh;
}

}  // namespace engine
