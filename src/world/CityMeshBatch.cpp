/*
 * Collects flat faces into render streams, a collision mesh or both. Boxes, prisms and rectangles
 * are broken down into quads and triangles, which work out a normal, turn the winding towards the
 * requested direction and pass the corners on to the two face writers. Those writers extend the
 * world-space bounds, subtract the batch origin and append indices. Corners are not shared between
 * faces, so each face keeps its own normal and colour.
 */
#include "world/CityMeshBatch.h"

#include <cmath>

#include "platform/engine/Mathf.h"

using engine::Color32;
using engine::Vector3;

void CityMeshBatch::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Color32 color,
                            Parts parts) {
    // The diagonals' cross product gives the quad's turning sense even when one half is degenerate.
    Vector3 normal = Vector3::Cross(c - a, d - b);
    const float length = normal.magnitude();
    // The length is twice the quad's area. Faces with practically no area are dropped here, before
    // the division, and add nothing to the bounds either.
    if (length < 1e-8f) return;
    normal = normal / length;
    Vector3 corners[4] = {a, b, c, d};
    if (Vector3::Dot(normal, facing) < 0) {
        // Swapping the second and fourth corners reverses the turning sense while the first stays
        // in place. A `facing` at right angles to the normal leaves the given order as it is.
        std::swap(corners[1], corners[3]);
        normal = -normal;
    }
    if (parts & Render) AddRenderFace(corners, 4, normal, color);
    if (parts & Collision) AddCollisionFace(corners, 4);
}

void CityMeshBatch::AddMappedQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Color32 color,
                                  engine::Vector2 uvMin, engine::Vector2 uvMax) {
    Vector3 normal = Vector3::Cross(c - a, d - b);
    const float length = normal.magnitude();
    if (length < 1e-8f) return;
    normal = normal / length;
    Vector3 corners[4] = {a, b, c, d};
    // Texture corners in the order a, b, c, d: with uvMin (0, 0) and uvMax (3, 2), b gets (3, 0)
    // and d gets (0, 2).
    engine::Vector2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    if (Vector3::Dot(normal, facing) < 0) {
        std::swap(corners[1], corners[3]);
        // The coordinates must swap together with their corners, or the image would be mirrored
        // across the face's diagonal.
        std::swap(uvs[1], uvs[3]);
        normal = -normal;
    }
    AddRenderFace(corners, 4, normal, color, uvs);
}

void CityMeshBatch::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 facing, Color32 color, Parts parts) {
    Vector3 normal = Vector3::Cross(b - a, c - a);
    const float length = normal.magnitude();
    if (length < 1e-8f) return;
    normal = normal / length;
    Vector3 corners[3] = {a, b, c};
    if (Vector3::Dot(normal, facing) < 0) {
        std::swap(corners[1], corners[2]);
        normal = -normal;
    }
    if (parts & Render) AddRenderFace(corners, 3, normal, color);
    if (parts & Collision) AddCollisionFace(corners, 3);
}

void CityMeshBatch::AddRect(float minX, float minZ, float maxX, float maxZ, float y, Color32 color,
                            Parts parts) {
    AddQuad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}, Vector3::up, color, parts);
}

void CityMeshBatch::AddBox(Vector3 base, Vector3 size, float yaw, Color32 color, Parts parts) {
    const float radians = yaw * engine::Mathf::Deg2Rad;
    // Half extents after the turn. At yaw 90, right points to -z and forward to +x, so a box sized
    // 4 in x and 10 in z covers 10 along x and 4 along z.
    const Vector3 right = Vector3{std::cos(radians), 0, -std::sin(radians)} * (size.x * 0.5f);
    const Vector3 forward = Vector3{std::sin(radians), 0, std::cos(radians)} * (size.z * 0.5f);
    const Vector3 up{0, size.y, 0};
    const Vector3 corners[4] = {base - right - forward, base - right + forward, base + right + forward,
                                base + right - forward};
    AddQuad(corners[0] + up, corners[1] + up, corners[2] + up, corners[3] + up, Vector3::up, color, parts);
    for (int i = 0; i < 4; ++i) {
        const Vector3 from = corners[i], to = corners[(i + 1) % 4];
        // Points from the base centre to the middle of this bottom edge, which gives AddQuad the
        // outward side at any yaw.
        const Vector3 outwards = (from + to) * 0.5f - base;
        AddQuad(from, to, to + up, from + up, outwards, color, parts);
    }
}

void CityMeshBatch::AddPrism(Vector3 base, float radius, float height, int sides, Color32 color,
                             Parts parts) {
    const Vector3 up{0, height, 0};
    auto rim = [&](int i) {
        const float angle = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
        return base + Vector3{std::cos(angle), 0, std::sin(angle)} * radius;
    };
    for (int i = 0; i < sides; ++i) {
        const Vector3 from = rim(i), to = rim(i + 1);
        AddQuad(from, to, to + up, from + up, (from + to) * 0.5f - base, color, parts);
        // The cap is a fan around the top centre, one triangle per side. Eight sides give 16 side
        // triangles and 8 cap triangles; zero sides add nothing.
        AddTriangle(base + up, from + up, to + up, Vector3::up, color, parts);
    }
}

std::shared_ptr<engine::Mesh> CityMeshBatch::ToMesh(std::string name) const {
    auto mesh = std::make_shared<engine::Mesh>(std::move(name));
    mesh->SetVertices(vertices_);
    mesh->SetNormals(normals_);
    mesh->SetUVs(uvs_);
    mesh->SetColors(colors_);
    mesh->SetTriangles(triangles_);
    return mesh;
}

void CityMeshBatch::Grow(Vector3 point) {
    // The first point sets both bounds; otherwise the box would also take in the initial values of
    // min_ and max_.
    if (empty_) {
        min_ = max_ = point;
        empty_ = false;
        return;
    }
    min_ = Vector3::Min(min_, point);
    max_ = Vector3::Max(max_, point);
}

engine::Vector2 CityMeshBatch::Projected(Vector3 point, Vector3 normal) const {
    // Faces tilted up to about 45 degrees count as floors. Steeper ones keep a clear horizontal
    // part in their normal, so the wall direction below can be normalised.
    if (std::fabs(normal.y) > 0.7f) return engine::Vector2{point.x, point.z} * textureScale_;
    // Along the wall (its horizontal direction) and up.
    const Vector3 along = Vector3{-normal.z, 0, normal.x}.normalized();
    return engine::Vector2{Vector3::Dot(point, along), point.y} * textureScale_;
}

void CityMeshBatch::AddRenderFace(const Vector3* corners, int count, Vector3 normal, Color32 color,
                                  const engine::Vector2* uvs) {
    const auto first = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < count; ++i) {
        Grow(corners[i]);
        // Only the stored position is relative to the origin. Bounds and projected coordinates use
        // the world corner, which keeps textures continuous between batches.
        vertices_.push_back(corners[i] - origin_);
        normals_.push_back(normal);
        uvs_.push_back(uvs ? uvs[i] : Projected(corners[i], normal));
        colors_.push_back(color);
    }
    // Fans out from the first corner, so the outline must be convex. A quad starting at vertex 8
    // gives 8, 9, 10 and 8, 10, 11.
    for (int i = 1; i + 1 < count; ++i)
        triangles_.insert(triangles_.end(), {first, first + i, first + i + 1});
}

void CityMeshBatch::AddCollisionFace(const Vector3* corners, int count) {
    // Created with the first collision face, so collisionMesh() is null for a batch that only
    // renders. Faces added later go into the same object that earlier callers hold.
    if (!collision_) collision_ = std::make_shared<engine::CollisionMesh>();
    const auto first = static_cast<int32_t>(collision_->vertices.size());
    for (int i = 0; i < count; ++i) {
        Grow(corners[i]);
        collision_->vertices.push_back(corners[i] - origin_);
    }
    for (int i = 1; i + 1 < count; ++i) {
        collision_->indices.insert(collision_->indices.end(), {first, first + i, first + i + 1});
    }
}
