/*
 * Builds the collectables' meshes and materials in code and wraps them in prefab templates. Prism
 * and Hoop make shapes through MeshBuilder, the per-type functions combine these with stock shapes
 * into a ModelData, and BuildModel turns that data into child renderers under one root with a
 * trigger sphere. Assign stores a template per type and the glow in the manager. Parts of one
 * model share a single material, and so do the instances built from the same template data.
 */
#include "world/CollectableModels.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Layers.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Type = CollectableManager::CollectableType;

constexpr float Pi = std::numbers::pi_v<float>;

// Vertices and triangles; every face is turned so that it looks along the outward direction given.
struct MeshBuilder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    // Returns the new vertex's index for use in Triangle. Vertices are not merged, so a corner
    // shared by faces with different normals is added once per face and the edge stays sharp. The
    // texture coordinates are all zero, which suits plain colours only.
    uint32_t Add(Vector3 position, Vector3 normal) {
        positions.push_back(position);
        normals.push_back(normal);
        uv.push_back({0, 0});
        return static_cast<uint32_t>(positions.size() - 1);
    }
    // Compares the direction given by the corner order with the outward one and swaps b and c when
    // they disagree, so callers need not mind the winding. Corners (0,0,0), (1,0,0), (0,1,0) face
    // (0,0,1); with outward (0,0,-1) the dot product is -1 and the order stored is a, c, b.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        const Vector3 facing = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (Vector3::Dot(facing, outward) >= 0)
            triangles.insert(triangles.end(), {a, b, c});
        else
            triangles.insert(triangles.end(), {a, c, b});
    }
    std::shared_ptr<engine::Mesh> Build(std::string name) const {
        auto mesh = std::make_shared<engine::Mesh>(std::move(name));
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUVs(uv);
        mesh->SetTriangles(triangles);
        return mesh;
    }
};

// A flat outline in the x-y plane (star-shaped around its origin) given `depth` along z.
std::shared_ptr<engine::Mesh> Prism(const std::vector<Vector2>& outline, float depth, std::string name) {
    MeshBuilder b;
    const float half = depth / 2;
    // The two caps are fans from a centre vertex at the origin, which is why the outline has to be
    // star-shaped around it. Ten outline points give 11 vertices and 10 triangles per cap, and the
    // modulo joins the last point back to the first.
    for (const float side : {1.0f, -1.0f}) {
        const Vector3 normal{0, 0, side};
        const uint32_t centre = b.Add({0, 0, half * side}, normal);
        const uint32_t first = static_cast<uint32_t>(b.positions.size());
        for (const Vector2 p : outline) b.Add({p.x, p.y, half * side}, normal);
        for (size_t i = 0; i < outline.size(); ++i) {
            const uint32_t next = first + static_cast<uint32_t>((i + 1) % outline.size());
            b.Triangle(centre, first + static_cast<uint32_t>(i), next, normal);
        }
    }
    // One wall per outline edge, with four vertices of its own so that its shading is not blended
    // with the caps or the next wall.
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2 p = outline[i];
        const Vector2 q = outline[(i + 1) % outline.size()];
        const Vector2 mid = (p + q) * 0.5f;
        // The edge turned by a right angle points in or out depending on the outline's winding,
        // and the edge's midpoint settles which. For p = (1,0) and q = (0,1) the normal is about
        // (0.71, 0.71) and the midpoint (0.5, 0.5), so the dot product is positive and it is kept.
        // Neighbouring points must differ, or the edge has no direction.
        const Vector3 normal = Vector3(q.y - p.y, p.x - q.x, 0).normalized();
        const Vector3 outward = Vector3::Dot(normal, {mid.x, mid.y, 0}) >= 0 ? normal : normal * -1.0f;
        const uint32_t a = b.Add({p.x, p.y, half}, outward);
        const uint32_t c = b.Add({q.x, q.y, half}, outward);
        const uint32_t d = b.Add({q.x, q.y, -half}, outward);
        const uint32_t e = b.Add({p.x, p.y, -half}, outward);
        b.Triangle(a, c, d, outward);
        b.Triangle(a, d, e, outward);
    }
    return b.Build(std::move(name));
}

// Ten points 36 degrees apart, starting at the top, with the even ones on the outer radius and the
// odd ones on the inner. With 1.8 and 0.75, point 0 is (0, 1.8) and point 1, at 126 degrees, is
// about (-0.44, 0.61).
std::vector<Vector2> StarOutline(float outer, float inner) {
    std::vector<Vector2> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = Pi / 2 + float(i) * Pi / 5;
        const float radius = i % 2 == 0 ? outer : inner;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return points;
}

// A ring standing in the x-y plane: `radius` to the middle of its tube of radius `tube`.
std::shared_ptr<engine::Mesh> Hoop(float radius, float tube, int segments, int sides) {
    MeshBuilder b;
    // Both loops include their end value, so the seam has doubled vertices and the indexing below
    // needs no wrap-around. Forty segments with ten sides give 41 * 11 = 451 vertices.
    for (int i = 0; i <= segments; ++i) {
        const float u = 2 * Pi * float(i) / float(segments);
        const Vector3 around{std::cos(u), std::sin(u), 0};
        for (int j = 0; j <= sides; ++j) {
            const float v = 2 * Pi * float(j) / float(sides);
            // At v = 0 the normal points away from the ring's centre, at a quarter turn along z
            // and at half a turn towards the centre.
            const Vector3 normal = around * std::cos(v) + Vector3(0, 0, std::sin(v));
            b.Add(around * radius + normal * tube, normal);
        }
    }
    // The stride is sides + 1 because of the doubled seam vertex: with ten sides, at(2, 3) is 25.
    const auto at = [sides](int i, int j) { return static_cast<uint32_t>(i * (sides + 1) + j); };
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            // The normals of two opposite corners add up to a direction out of the tube at the
            // middle of the quad. Its length does not matter, since Triangle uses only the sign of
            // the dot product.
            const Vector3 outward = b.normals[at(i, j)] + b.normals[at(i + 1, j + 1)];
            b.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), outward);
            b.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), outward);
        }
    }
    return b.Build("Stunt Jump Hoop");
}

// The emission is the base colour scaled by `glow`, so the model shines in its own hue.
std::shared_ptr<engine::Material> Glowing(engine::Color color, float glow, const char* name) {
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Lit, name);
    material->SetColor(color);
    material->SetEmissionColor(color * glow);
    material->metallic = 0.6f;
    material->smoothness = 0.8f;
    return material;
}

struct Part {
    std::shared_ptr<engine::Mesh> mesh;
    Vector3 position;
};

struct ModelData {
    std::vector<Part> parts;
    std::shared_ptr<engine::Material> material;
    float triggerRadius = 2;
    Vector3 triggerCentre;
};

void BuildModel(engine::GameObject& root, const ModelData& data) {
    const int layer = engine::Layers::NameToLayer("Collectable");
    root.SetLayer(layer);
    for (const Part& part : data.parts) {
        engine::GameObject* child = engine::GameObject::Create("Part", &root.transform());
        child->SetLayer(layer);
        child->transform().SetLocalPosition(part.position);
        auto* renderer = child->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(part.mesh);
        renderer->SetSharedMaterial(data.material);
    }
    // The trigger sits on the root, the object that the manager later gives its
    // CollectableHandler, and not on the parts.
    auto* trigger = root.AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(data.triggerRadius);
    trigger->SetCenter(data.triggerCentre);
}

ModelData TrophyData() {
    ModelData data;
    data.material = Glowing({1.0f, 0.72f, 0.12f, 1}, 0.55f, "Trophy Gold");
    // Stacked upwards, with two mirrored handles at the end. Positions are part centres, and each
    // piece reaches a little into the one below: the base ends at 0.175 and the stem starts at
    // 0.55 - 0.4 = 0.15, so no gap shows.
    data.parts = {
        {engine::ProceduralMesh::Box({1.3f, 0.35f, 1.3f}), {0, 0, 0}},
        {engine::ProceduralMesh::Cylinder(0.18f, 0.8f, 12), {0, 0.55f, 0}},
        {engine::ProceduralMesh::Cylinder(0.45f, 0.25f, 20), {0, 1.0f, 0}},
        {engine::ProceduralMesh::Cylinder(0.85f, 1.1f, 24), {0, 1.65f, 0}},
        {Hoop(0.42f, 0.1f, 20, 8), {-0.95f, 1.75f, 0}},
        {Hoop(0.42f, 0.1f, 20, 8), {0.95f, 1.75f, 0}},
    };
    data.triggerRadius = 1.8f;
    data.triggerCentre = {0, 1.0f, 0};
    return data;
}

ModelData StarData() {
    ModelData data;
    data.material = Glowing({1.0f, 0.93f, 0.25f, 1}, 0.7f, "Star Yellow");
    data.parts = {{Prism(StarOutline(1.8f, 0.75f), 0.6f, "Star"), {0, 0.6f, 0}}};
    data.triggerRadius = 1.8f;
    data.triggerCentre = {0, 0.6f, 0};
    return data;
}

ModelData StuntJumpData() {
    ModelData data;
    data.material = Glowing({0.15f, 0.85f, 1.0f, 1}, 0.8f, "Stunt Jump Cyan");
    data.parts = {{Hoop(3.4f, 0.28f, 40, 10), {0, 0, 0}}};
    // The centre stays at the middle of the ring. The ring's inner edge is at 3.4 - 0.28 = 3.12,
    // so the sphere just covers the opening.
    data.triggerRadius = 3.2f;
    return data;
}

struct GlowData {
    std::shared_ptr<engine::Mesh> beam;
    std::shared_ptr<engine::Material> material;
};

}  // namespace

std::shared_ptr<engine::Prefab> CollectableModels::Model(Type type) {
    switch (type) {
        case Type::Trophy:
            return std::make_shared<engine::Template<ModelData>>("Trophy", TrophyData(), BuildModel);
        case Type::Star:
            return std::make_shared<engine::Template<ModelData>>("Star", StarData(), BuildModel);
        case Type::StuntJump:
            return std::make_shared<engine::Template<ModelData>>("Stunt Jump", StuntJumpData(), BuildModel);
    }
    // Reached only for a value outside the enum. The manager does not spawn a type whose model is
    // null.
    return nullptr;
}

std::shared_ptr<engine::Prefab> CollectableModels::Glow() {
    GlowData data;
    // A tall, faint column: added onto the sky it marks the place from streets away.
    data.beam = engine::ProceduralMesh::Cylinder(0.22f, 50, 12);
    data.material =
        std::make_shared<engine::Material>(engine::Material::Shader::Additive, "Collectable Beam");
    data.material->SetColor({1.0f, 0.85f, 0.45f, 0.22f});
    return std::make_shared<engine::Template<GlowData>>(
        "Glow", std::move(data), [](engine::GameObject& root, const GlowData& glow) {
            // The beam is 50 tall and centred on its own origin, so the offset of 28 puts its
            // lower end 3 units above the collectable's origin. It gets no collider and so plays
            // no part in collecting.
            root.SetLayer(engine::Layers::NameToLayer("Collectable"));
            // From just above the model, so the beam never hides it.
            root.transform().SetLocalPosition({0, 28, 0});
            auto* renderer = root.AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(glow.beam);
            renderer->SetSharedMaterial(glow.material);
        });
}

void CollectableModels::Assign(CollectableManager& manager) {
    // The type's number is also its slot in collectableSettings, so the enum has to run from 0 to
    // TypeCount - 1 without gaps.
    for (int type = 0; type < CollectableManager::TypeCount; ++type) {
        manager.collectableSettings[size_t(type)].model = Model(Type(type));
    }
    manager.glowTemplate = Glow();
}
