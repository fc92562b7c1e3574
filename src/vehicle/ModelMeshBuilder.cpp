/*
 * Builds meshes out of simple solids. Each shape method works out points in its own frame and
 * hands them to Vertex, which applies the builder's placement_ and appends to the shared position
 * and normal arrays; Triangle then adds indices to the list of one submesh slot. Blob, Lathe and
 * Loft all go through Grid, Tube goes through Lathe, and Pipe strings Tubes and Blobs together,
 * while Box and Slab emit their faces directly. Vertices must exist before the triangles that use
 * them, and placement_ must stay the same between the two. Build copies the collected arrays into
 * a mesh.
 */
#include "vehicle/ModelMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Used at two scales: Triangle squares it, so it drops cross products shorter than 1e-7, while
// Grid compares it with a squared length, which makes the limit there about 3.2e-4.
constexpr float Epsilon = 1e-7f;

// sign(v) * |v|^e: the superellipse's rounding.
float SignedPower(float value, float exponent) {
    // The power is taken of the absolute value because pow of a negative base with a fractional
    // exponent is not a number. With exponent 0.5, -0.25 becomes -0.5; exponent 1 leaves the value
    // alone and gives a plain ellipse.
    const float magnitude = std::pow(std::fabs(value), exponent);
    return value < 0 ? -magnitude : magnitude;
}

// Rotates first, then moves, so local coordinates are measured along the frame's own axes.
Vector3 Place(const ModelMeshBuilder::Frame& frame, Vector3 local) {
    return frame.position + frame.rotation * local;
}

Vector3 Centroid(std::span<const Vector3> points) {
    Vector3 sum = Vector3::zero;
    for (const Vector3& point : points) sum = sum + point;
    // An empty span gives zero instead of a division by zero.
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

// Twice the signed area of a (z, y) outline: positive when it runs anticlockwise.
float SignedArea(std::span<const Vector2> outline) {
    float area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last point back to the first. The unit square (0,0), (1,0), (1,1),
        // (0,1) adds 0, 1, 1 and 0, giving 2.
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    const auto side = [](Vector2 p1, Vector2 p2, Vector2 p3) {
        return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
    };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    // Mixed signs mean the point lies outside, whichever way the triangle runs. A zero counts as
    // neither sign, so a point on an edge or a corner is inside and stops Triangulate from
    // clipping that ear.
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Ear clipping of a simple outline; the triangles index the outline.
std::vector<uint32_t> Triangulate(std::span<const Vector2> outline) {
    std::vector<uint32_t> remaining(outline.size()), triangles;
    for (uint32_t i = 0; i < remaining.size(); ++i) remaining[i] = i;
    // Multiplying by the outline's direction makes a positive turn mean a convex corner for
    // clockwise outlines too.
    const float orientation = SignedArea(outline) >= 0 ? 1.0f : -1.0f;
    size_t guard = remaining.size() * remaining.size();
    // Each pass either clips one corner or leaves the loop, so n points need at most n - 3 passes;
    // the guard is a second bound.
    while (remaining.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < remaining.size(); ++i) {
            const uint32_t ia = remaining[(i + remaining.size() - 1) % remaining.size()];
            const uint32_t ib = remaining[i], ic = remaining[(i + 1) % remaining.size()];
            const Vector2 a = outline[ia], b = outline[ib], c = outline[ic];
            const float turn = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * orientation;
            // Reflex and straight corners cannot be ears. A straight one may become clippable once
            // a neighbour has gone.
            if (turn <= 0) continue;
            bool ear = true;
            for (uint32_t other : remaining) {
                if (other != ia && other != ib && other != ic && InsideTriangle(outline[other], a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            // The indices refer to the outline as passed in, not to the shrinking list, so callers
            // can add them straight to a vertex offset.
            triangles.insert(triangles.end(), {ia, ib, ic});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not a simple outline: keep what was clipped
    }
    // The last three corners form the final triangle, so five points give two ears and this one.
    // Outlines of fewer than three points give nothing.
    if (remaining.size() == 3) triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}

}  // namespace

ModelMeshBuilder::ModelMeshBuilder(int subMeshCount) : subMeshes_(static_cast<size_t>(subMeshCount)) {}

// Points and normals arrive in the builder's space and placement_ is applied here, once. The
// normal is only rotated, so it keeps the length the caller gave it. Every call appends a new
// vertex, which lets touching faces keep separate normals and a hard edge.
uint32_t ModelMeshBuilder::Vertex(Vector3 position, Vector3 normal) {
    positions_.push_back(Place(placement_, position));
    normals_.push_back(placement_.rotation * normal);
    return static_cast<uint32_t>(positions_.size() - 1);
}

// Callers need not care about winding: the corners are reordered until the cross product agrees
// with outward. Triangles with practically no area are dropped, which the shapes rely on where
// rows or edges collapse.
void ModelMeshBuilder::Triangle(int slot, uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    const Vector3 face = Vector3::Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    if (face.sqrMagnitude() < Epsilon * Epsilon) return;
    // The slot is not checked; it must lie from 0 to one below the count given to the constructor.
    auto& list = subMeshes_[static_cast<size_t>(slot)];
    // The positions already carry placement_ but outward does not, so it has to be rotated before
    // the two can be compared.
    if (Vector3::Dot(face, placement_.rotation * outward) >= 0)
        list.insert(list.end(), {a, b, c});
    else
        list.insert(list.end(), {a, c, b});
}

// Closes a ring with a fan round its centroid, which suits rings that are convex or at least fully
// visible from that point. The rim gets its own vertices with the cap's normal, so the side's
// smooth shading does not bleed over the edge.
void ModelMeshBuilder::Cap(int slot, std::span<const Vector3> ring, Vector3 normal) {
    const uint32_t centre = Vertex(Centroid(ring), normal);
    const uint32_t first = static_cast<uint32_t>(positions_.size());
    for (const Vector3& point : ring) Vertex(point, normal);
    const uint32_t count = static_cast<uint32_t>(ring.size());
    for (uint32_t i = 0; i < count; ++i) Triangle(slot, centre, first + i, first + (i + 1) % count, normal);
}

// Skins a row-by-row array of rows * columns points. Columns wrap round into a closed loop and
// rows do not, so the two ends stay open unless a cap is asked for. Neighbouring quads share
// vertices, which makes the surface shade smoothly.
void ModelMeshBuilder::Grid(int slot, const std::vector<Vector3>& points, int rows, int columns,
                            Vector3 centre, bool capFirst, bool capLast) {
    const auto at = [&](int row, int column) -> const Vector3& {
        // Adding columns before the modulo lets column -1 wrap: with 8 columns it reads column 7.
        return points[static_cast<size_t>(row * columns + (column + columns) % columns)];
    };
    // Tangents across the grid give the normal; its sign is settled once, at the point furthest from
    // the centre, where the surface surely faces away from it.
    std::vector<Vector3> normals(points.size(), Vector3::zero);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Vector3 around = at(row, column + 1) - at(row, column - 1);
            // The first and last rows have a neighbour on one side only, so clamping makes their
            // tangent one-sided.
            const Vector3 along = at(std::min(row + 1, rows - 1), column) - at(std::max(row - 1, 0), column);
            normals[static_cast<size_t>(row * columns + column)] = Vector3::Cross(around, along);
        }
    }
    size_t furthest = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if ((points[i] - centre).sqrMagnitude() > (points[furthest] - centre).sqrMagnitude()) furthest = i;
    }
    const float sign = Vector3::Dot(normals[furthest], points[furthest] - centre) < 0 ? -1.0f : 1.0f;
    // Rows closed to a point have no tangent round them: they take the next row's normal.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Vector3& normal = normals[static_cast<size_t>(row * columns + column)];
            if (normal.sqrMagnitude() > Epsilon) continue;
            // Row 0 looks to row 1 and the last row to the one before it. In a grid of one row the
            // neighbour is out of range, and the direction from the centre stands in.
            const int neighbour = row == 0 ? 1 : row == rows - 1 ? rows - 2 : row + 1;
            normal = neighbour >= 0 && neighbour < rows
                         ? normals[static_cast<size_t>(neighbour * columns + column)]
                         : points[static_cast<size_t>(row * columns + column)] - centre;
        }
    }
    std::vector<uint32_t> indices(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        normals[i] = (normals[i] * sign).normalized();
        indices[i] = Vertex(points[i], normals[i]);
    }
    const auto normalAt = [&](int row, int column) { return normals[size_t(row * columns + column)]; };
    for (int row = 0; row + 1 < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int next = (column + 1) % columns;
            const uint32_t a = indices[size_t(row * columns + column)],
                           b = indices[size_t(row * columns + next)];
            const uint32_t c = indices[size_t((row + 1) * columns + next)];
            const uint32_t d = indices[size_t((row + 1) * columns + column)];
            // The sum of the four corner normals gives both halves of the quad the same hint for
            // their winding.
            const Vector3 outward = normalAt(row, column) + normalAt(row, next) + normalAt(row + 1, next) +
                                    normalAt(row + 1, column);
            // Where a row closes to a point, a and b coincide, or c and d do, and Triangle drops
            // the empty half.
            Triangle(slot, a, b, c, outward);
            Triangle(slot, a, c, d, outward);
        }
    }
    const auto ringAt = [&](int row) {
        return std::span<const Vector3>(points.data() + static_cast<size_t>(row * columns),
                                        static_cast<size_t>(columns));
    };
    // The cap faces from the neighbouring row's centroid towards the end row's, that is, away from
    // the body. For rows at heights 0 and 2 the first cap faces down. This needs a second row to
    // compare with.
    if (capFirst && rows > 1) Cap(slot, ringAt(0), (Centroid(ringAt(0)) - Centroid(ringAt(1))).normalized());
    if (capLast && rows > 1)
        Cap(slot, ringAt(rows - 1), (Centroid(ringAt(rows - 1)) - Centroid(ringAt(rows - 2))).normalized());
}

void ModelMeshBuilder::Box(int slot, const Frame& frame, Vector3 size) {
    const Vector3 half = size * 0.5f;
    for (const Vector3 normal :
         {Vector3::right, Vector3::left, Vector3::up, Vector3::down, Vector3::forward, Vector3::back}) {
        // The helper axis must not be parallel to the normal, or the cross product would vanish;
        // the up and down faces therefore use forward.
        const Vector3 u = std::fabs(normal.y) > 0.5f ? Vector3::forward : Vector3::up;
        const Vector3 v = Vector3::Cross(normal, u);
        // For size (2, 4, 6) and the up face, the centre is (0, 2, 0), du is (0, 0, 3) and dv is
        // (1, 0, 0), so the corners lie at x ±1 and z ±3.
        const Vector3 centre = Vector3::Scale(normal, half), du = Vector3::Scale(u, half),
                      dv = Vector3::Scale(v, half);
        const Vector3 facing = frame.rotation * normal;
        // Each face has four vertices of its own, 24 for the box, so the edges stay sharp.
        const uint32_t a = Vertex(Place(frame, centre - du - dv), facing);
        const uint32_t b = Vertex(Place(frame, centre + du - dv), facing);
        const uint32_t c = Vertex(Place(frame, centre + du + dv), facing);
        const uint32_t d = Vertex(Place(frame, centre - du + dv), facing);
        Triangle(slot, a, b, c, facing);
        Triangle(slot, a, c, d, facing);
    }
}

void ModelMeshBuilder::Blob(int slot, const Frame& frame, Vector3 radii, float exponent, int rings,
                            int segments) {
    // Low counts are raised rather than refused, so a body with volume still results.
    rings = std::max(rings, 3);
    segments = std::max(segments, 4);
    std::vector<Vector3> points;
    points.reserve(static_cast<size_t>((rings + 1) * segments));
    for (int ring = 0; ring <= rings; ++ring) {
        // Runs from pole to pole: four rings give five rows at -90, -45, 0, 45 and 90 degrees.
        const float latitude = -engine::Mathf::PI * 0.5f + engine::Mathf::PI * float(ring) / float(rings);
        const float across = SignedPower(std::cos(latitude), exponent);
        const float up = SignedPower(std::sin(latitude), exponent);
        for (int segment = 0; segment < segments; ++segment) {
            const float longitude = 2 * engine::Mathf::PI * float(segment) / float(segments);
            // The exponent acts on both the latitude and the longitude terms: 1 gives an
            // ellipsoid, and values below 1 push the surface out towards a rounded box.
            const Vector3 local{radii.x * across * SignedPower(std::cos(longitude), exponent), radii.y * up,
                                radii.z * across * SignedPower(std::sin(longitude), exponent)};
            points.push_back(Place(frame, local));
        }
    }
    // The end rows shrink to the poles, so no caps are needed.
    Grid(slot, points, rings + 1, segments, frame.position, false, false);
}

void ModelMeshBuilder::Tube(int slot, Vector3 from, Vector3 to, float radius, int segments) {
    const Vector3 axis = to - from;
    const float length = axis.magnitude();
    // A tube this short has no usable direction, and dividing by its length would spoil the
    // rotation.
    if (length < 1e-5f) return;
    const RadiusAt profile[] = {{radius, 0}, {radius, length}};
    // The profile rises from height 0 to length along local up, which the rotation lays on the
    // axis, with the frame's origin at the starting point.
    Lathe(slot, {from, Quaternion::FromToRotation(Vector3::up, axis / length)}, profile, segments);
}

void ModelMeshBuilder::Pipe(int slot, std::span<const Vector3> points, float radius, int segments) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Tube(slot, points[i], points[i + 1], radius, segments);
        // Straight tubes leave a wedge open on the outside of a bend; a ball of the same radius
        // fills it. Four points give three tubes and two balls, since the two ends get none.
        if (i > 0) Blob(slot, {points[i]}, Vector3::one * radius, 1, 6, segments);
    }
}

// Turns a profile of radii and heights round the frame's up axis. The heights may run either way,
// because Grid settles the direction of the normals. Fewer than two steps draw nothing.
void ModelMeshBuilder::Lathe(int slot, const Frame& frame, std::span<const RadiusAt> profile, int segments,
                             bool capped) {
    if (profile.size() < 2) return;
    segments = std::max(segments, 3);
    std::vector<Vector3> points;
    points.reserve(profile.size() * static_cast<size_t>(segments));
    for (const RadiusAt& step : profile) {
        for (int segment = 0; segment < segments; ++segment) {
            const float angle = 2 * engine::Mathf::PI * float(segment) / float(segments);
            points.push_back(
                Place(frame, {step.radius * std::cos(angle), step.height, step.radius * std::sin(angle)}));
        }
    }
    // The centre for the normals' sign: on the axis, level with the widest point of the profile.
    const auto widest =
        std::max_element(profile.begin(), profile.end(),
                         [](const RadiusAt& a, const RadiusAt& b) { return a.radius < b.radius; });
    // An end whose radius is 0 is already closed, so it gets no cap even when capped is set.
    Grid(slot, points, static_cast<int>(profile.size()), segments, Place(frame, {0, widest->height, 0}),
         capped && profile.front().radius > 0, capped && profile.back().radius > 0);
}

// Skins superelliptical cross-sections placed along the frame's z axis, each with its own half
// width, half height and vertical centre. At least two stations are needed.
void ModelMeshBuilder::Loft(int slot, const Frame& frame, std::span<const Station> stations, float exponent,
                            int segments) {
    if (stations.size() < 2) return;
    segments = std::max(segments, 4);
    std::vector<Vector3> points;
    points.reserve(stations.size() * static_cast<size_t>(segments));
    Vector3 centre = Vector3::zero;
    for (const Station& station : stations) {
        centre = centre + Vector3{0, station.centreY, station.z};
        for (int segment = 0; segment < segments; ++segment) {
            const float angle = 2 * engine::Mathf::PI * float(segment) / float(segments);
            points.push_back(Place(
                frame,
                {station.halfWidth * SignedPower(std::cos(angle), exponent),
                 station.centreY + station.halfHeight * SignedPower(std::sin(angle), exponent), station.z}));
        }
    }
    // The mean of the station centres serves as the inner point from which Grid judges which way
    // is out.
    centre = centre / static_cast<float>(stations.size());
    // Both ends are capped whatever their size; if an end station has shrunk to a point, its cap
    // triangles are empty and Triangle drops them.
    Grid(slot, points, static_cast<int>(stations.size()), segments, Place(frame, centre), true, true);
}

// Extrudes a (z, y) outline across x, centred on the frame, with chamfered rims. The outline may
// run either way, and one of fewer than three points draws nothing.
void ModelMeshBuilder::Slab(int slot, const Frame& frame, std::span<const Vector2> outline, float width,
                            float bevel) {
    const size_t count = outline.size();
    if (count < 3) return;
    // The limit keeps at least a tenth of the width as a straight band: for width 0.1 a bevel of
    // 0.08 becomes 0.045, leaving outer at 0.005 on each side.
    bevel = engine::Mathf::Clamp(bevel, 0.0f, width * 0.45f);
    const float turn = SignedArea(outline) >= 0 ? 1.0f : -1.0f;
    // Outward normal of edge i (from point i to i + 1), in (z, y).
    std::vector<Vector2> edgeNormals(count);
    for (size_t i = 0; i < count; ++i) {
        const Vector2 along = outline[(i + 1) % count] - outline[i];
        // The bottom edge of an anticlockwise square runs along (1, 0) and gets (0, -1), which
        // points out; turn flips the result for clockwise outlines.
        edgeNormals[i] = Vector2{along.y, -along.x}.normalized() * turn;
    }
    // The chamfer's inner outline: each point moved inwards along its corner's bisector.
    std::vector<Vector2> inset(count);
    for (size_t i = 0; i < count; ++i) {
        const Vector2 bisector = (edgeNormals[i] + edgeNormals[(i + count - 1) % count]).normalized();
        // Dividing by the cosine moves both edges in by the full bevel: at a right angle the
        // corner travels 1.41 times as far. The floor of 0.35 stops sharp corners from shooting
        // inwards, at about 2.86 times the bevel.
        const float cosine = std::max(Vector2::Dot(bisector, edgeNormals[i]), 0.35f);
        inset[i] = outline[i] - bisector * (bevel / cosine);
    }
    const float outer = width * 0.5f - bevel, face = width * 0.5f;
    // The outline's first coordinate is z and its second y, hence the swap.
    const auto point = [&](Vector2 p, float x) { return Place(frame, {x, p.y, p.x}); };
    for (size_t i = 0; i < count; ++i) {
        const size_t next = (i + 1) % count;
        const Vector3 normal = frame.rotation * Vector3{0, edgeNormals[i].y, edgeNormals[i].x};
        // The band round the outline...
        const uint32_t a = Vertex(point(outline[i], -outer), normal),
                       b = Vertex(point(outline[next], -outer), normal);
        const uint32_t c = Vertex(point(outline[next], outer), normal),
                       d = Vertex(point(outline[i], outer), normal);
        Triangle(slot, a, b, c, normal);
        Triangle(slot, a, c, d, normal);
        // ...and the chamfers to either face.
        for (const float side : {-1.0f, 1.0f}) {
            // The chamfer goes in as far as it goes sideways, so its normal lies halfway between
            // the edge's and the face's. With a bevel of 0 its corners coincide in pairs and
            // Triangle drops both halves.
            const Vector3 slope = (normal + frame.rotation * Vector3{side, 0, 0}).normalized();
            const uint32_t e = Vertex(point(outline[i], side * outer), slope);
            const uint32_t f = Vertex(point(outline[next], side * outer), slope);
            const uint32_t g = Vertex(point(inset[next], side * face), slope);
            const uint32_t h = Vertex(point(inset[i], side * face), slope);
            Triangle(slot, e, f, g, slope);
            Triangle(slot, e, g, h, slope);
        }
    }
    // The faces fill the inset outline, where the chamfers end. One triangulation serves both
    // sides, because Triangle flips the winding to suit each normal.
    const std::vector<uint32_t> triangles = Triangulate(inset);
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 normal = frame.rotation * Vector3{side, 0, 0};
        // The triangulation counts from 0 within the outline, so each side needs the index of its
        // own first vertex.
        const uint32_t first = static_cast<uint32_t>(positions_.size());
        for (const Vector2& p : inset) Vertex(point(p, side * face), normal);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            Triangle(slot, first + triangles[t], first + triangles[t + 1], first + triangles[t + 2], normal);
    }
}

// Leaves the builder unchanged, so it can be called again, each time for a separate mesh. Slots
// without triangles are written too, which keeps submesh indices equal to slot numbers.
std::shared_ptr<engine::Mesh> ModelMeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<engine::Mesh>(std::move(name));
    mesh->SetVertices(positions_);
    mesh->SetNormals(normals_);
    mesh->SetSubMeshCount(static_cast<int>(subMeshes_.size()));
    for (size_t i = 0; i < subMeshes_.size(); ++i) mesh->SetTriangles(subMeshes_[i], static_cast<int>(i));
    return mesh;
}

// Names the mesh after the object and builds a fresh one on every call, so two objects attached
// from one builder do not share it.
engine::MeshRenderer& ModelMeshBuilder::AttachTo(
    engine::GameObject& object, std::vector<std::shared_ptr<engine::Material>> materials) const {
    auto* renderer = object.AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(Build(object.name));
    renderer->SetSharedMaterials(std::move(materials));
    return *renderer;
}

std::shared_ptr<engine::Material> ModelMeshBuilder::Surface(const std::string& name, engine::Color color,
                                                            float metallic, float smoothness) {
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Lit, name);
    material->SetColor(color);
    material->metallic = metallic;
    material->smoothness = smoothness;
    return material;
}

// An unlit surface shows its colour regardless of the scene's lights, so metallic and smoothness
// are not set.
std::shared_ptr<engine::Material> ModelMeshBuilder::Glow(const std::string& name, engine::Color color) {
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Unlit, name);
    material->SetColor(color);
    return material;
}
