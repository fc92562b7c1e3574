// Builds the meshes of the bike, wheel and rider models: smooth shapes added one after another into
// numbered sub-meshes (one per material slot), each placed by a local frame, then handed over as one
// mesh. Every shape gets smooth normals from its own surface, and every triangle is wound the way the
// engine draws front faces, whatever order the shape's code produced it in.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

class ModelMeshBuilder {
public:
    // Where a shape goes: its centre and orientation in the mesh's space.
    struct Frame {
        engine::Vector3 position;
        engine::Quaternion rotation = engine::Quaternion::identity;
    };
    // One cross-section of a loft: a rounded rectangle across x-y at `z`.
    struct Station {
        float z;
        float centreY;
        float halfWidth;
        float halfHeight;
    };
    // A point of a lathe profile: distance from the axis, and height along it.
    struct RadiusAt {
        float radius;
        float height;
    };

    explicit ModelMeshBuilder(int subMeshCount);

    // Shapes are given in a space of the caller's choosing (a bike's own space, say); `placement` is
    // where that space's origin and axes lie in the mesh. Identity until set.
    void SetPlacement(const Frame& placement) { placement_ = placement; }

    // ---- shapes; `slot` is the sub-mesh (material) they join
    void Box(int slot, const Frame& frame, engine::Vector3 size);
    // A rounded box: exponent 1 is an ellipsoid, towards 0 its sides flatten and its corners sharpen.
    void Blob(int slot, const Frame& frame, engine::Vector3 radii, float exponent = 1, int rings = 12,
              int segments = 16);
    // A capped tube between two points.
    void Tube(int slot, engine::Vector3 from, engine::Vector3 to, float radius, int segments = 10);
    // A tube that bends through every point (rounded at the joints by overlap).
    void Pipe(int slot, std::span<const engine::Vector3> points, float radius, int segments = 10);
    // A surface of revolution about the frame's y axis; the profile runs from one end to the other.
    // With `capped`, an end whose radius is not 0 is closed by a flat disc (a profile that returns to
    // the axis is closed anyway); without, the ends stay open (tyres, rims).
    void Lathe(int slot, const Frame& frame, std::span<const RadiusAt> profile, int segments = 24,
               bool capped = true);
    // Rounded cross-sections joined along z, capped at both ends; exponent as for Blob, per section.
    void Loft(int slot, const Frame& frame, std::span<const Station> stations, float exponent = 0.6f,
              int segments = 20);
    // A flat outline (y, z points in order round it) extruded across x, `width` wide, its edges
    // chamfered by `bevel`: side covers, number boards, fairing panels, fins.
    void Slab(int slot, const Frame& frame, std::span<const engine::Vector2> outline, float width,
              float bevel = 0.01f);

    std::shared_ptr<engine::Mesh> Build(std::string name) const;
    // Builds the mesh and draws it on `object` with one material per slot.
    engine::MeshRenderer& AttachTo(engine::GameObject& object,
                                   std::vector<std::shared_ptr<engine::Material>> materials) const;

    // A lit material of the given finish.
    static std::shared_ptr<engine::Material> Surface(const std::string& name, engine::Color color,
                                                     float metallic, float smoothness);
    // A material that glows in its colour whatever the light (lamps, lenses).
    static std::shared_ptr<engine::Material> Glow(const std::string& name, engine::Color color);

private:
    // A grid of rows x columns points, wrapping round in columns; normals from the grid's tangents,
    // falling back on the direction from `centre` where the grid closes to a point.
    void Grid(int slot, const std::vector<engine::Vector3>& points, int rows, int columns,
              engine::Vector3 centre, bool capFirst, bool capLast);
    // Positions, normals and directions are given before the placement; these apply it.
    uint32_t Vertex(engine::Vector3 position, engine::Vector3 normal);
    // Appends a triangle, turned round if needed so that it faces along `outward`.
    void Triangle(int slot, uint32_t a, uint32_t b, uint32_t c, engine::Vector3 outward);
    void Cap(int slot, std::span<const engine::Vector3> ring, engine::Vector3 normal);

    Frame placement_;
    std::vector<engine::Vector3> positions_;
    std::vector<engine::Vector3> normals_;
    std::vector<std::vector<uint32_t>> subMeshes_;
};
