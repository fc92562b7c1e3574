// Merged city geometry: everything of one surface in one chunk, drawn by one renderer and held by
// one static triangle-mesh collider. Faces go into the render part, the collision part or both, so a
// building can be drawn with its window bands and collide as a plain box.
//
// Positions are given in world space and stored relative to the batch's origin (the chunk's corner),
// which keeps the numbers small and lets copies of the chunk share the batch's meshes. Faces are
// flat (their own vertices and normal) and are wound to face the direction they are given.
//
// Texture coordinates are world positions projected onto the face's plane (x and z on floors and
// roofs, along the wall and up on walls) times the batch's texture scale, so a tiling texture runs
// on across faces and chunk borders; facades give their own coordinates (whole windows per face).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/render/Mesh.h"

class CityMeshBatch {
public:
    enum Parts : uint8_t { Render = 1, Collision = 2, Both = Render | Collision };

    explicit CityMeshBatch(engine::Vector3 origin = engine::Vector3::zero, float textureScale = 1)
        : origin_(origin), textureScale_(textureScale) {}

    // ---- faces
    // A flat quad; the corners run round it in either direction and the face looks towards `facing`.
    void AddQuad(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d,
                 engine::Vector3 facing, engine::Color32 color, Parts parts = Both);
    // A render-only quad with its own texture coordinates: a -> b along the bottom, then up to c and
    // d; `uvMin` lands on a, `uvMax` on c.
    void AddMappedQuad(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d,
                       engine::Vector3 facing, engine::Color32 color, engine::Vector2 uvMin,
                       engine::Vector2 uvMax);
    void AddTriangle(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 facing,
                     engine::Color32 color, Parts parts = Both);
    // An axis-aligned rectangle at height y, facing up.
    void AddRect(float minX, float minZ, float maxX, float maxZ, float y, engine::Color32 color,
                 Parts parts = Both);
    // A box standing on `base` (the centre of its bottom), turned `yaw` degrees about y; the bottom
    // face is left out, as everything the city builds stands on something.
    void AddBox(engine::Vector3 base, engine::Vector3 size, float yaw, engine::Color32 color,
                Parts parts = Both);
    // An upright prism of `sides` faces round the y axis (a pillar, a bin), capped at the top.
    void AddPrism(engine::Vector3 base, float radius, float height, int sides, engine::Color32 color,
                  Parts parts = Both);

    // ---- results
    bool hasRender() const { return !triangles_.empty(); }
    bool hasCollision() const { return collision_ && !collision_->indices.empty(); }
    int renderTriangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    // World-space box around every face added so far (either part); empty until something is added.
    bool empty() const { return empty_; }
    engine::Vector3 min() const { return min_; }
    engine::Vector3 max() const { return max_; }

    // The render part as a mesh in the batch's local space.
    std::shared_ptr<engine::Mesh> ToMesh(std::string name) const;
    // The render part's streams, in the batch's local space (relative to origin()), for merging.
    engine::Vector3 origin() const { return origin_; }
    const std::vector<engine::Vector3>& renderVertices() const { return vertices_; }
    const std::vector<engine::Vector3>& renderNormals() const { return normals_; }
    const std::vector<engine::Vector2>& renderUVs() const { return uvs_; }
    const std::vector<engine::Color32>& renderColors() const { return colors_; }
    const std::vector<uint32_t>& renderTriangles() const { return triangles_; }
    // The collision part; shared by every collider built from it.
    std::shared_ptr<const engine::CollisionMesh> collisionMesh() const { return collision_; }

private:
    void Grow(engine::Vector3 point);
    void AddRenderFace(const engine::Vector3* corners, int count, engine::Vector3 normal,
                       engine::Color32 color, const engine::Vector2* uvs = nullptr);
    engine::Vector2 Projected(engine::Vector3 point, engine::Vector3 normal) const;
    void AddCollisionFace(const engine::Vector3* corners, int count);

    engine::Vector3 origin_;
    float textureScale_;
    std::vector<engine::Vector3> vertices_, normals_;
    std::vector<engine::Vector2> uvs_;
    std::vector<engine::Color32> colors_;
    std::vector<uint32_t> triangles_;
    std::shared_ptr<engine::CollisionMesh> collision_;
    engine::Vector3 min_, max_;
    bool empty_ = true;
};
