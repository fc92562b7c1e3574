#include "vehicle/UnderglowModelFactory.h"

#include <cmath>
#include <vector>

#include "platform/engine/Mathf.h"
#include "platform/engine/Runtime.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "vehicle/KeepUpright.h"

using engine::Vector3;

namespace {

constexpr int PoolSegments = 32;
// The pool is round and lies flat whatever the bike does (KeepUpright): light on the road does not
// lean with the bike. Its centre sits on the line the bike leans about, so leaning moves it nowhere.
constexpr float PoolRadius = 0.85f;
// Just above the ground, so it never fights the floor for depth.
constexpr float PoolHeight = 0.012f;

// A flat fan, full colour at its centre fading to nothing at its rim (added onto what is below).
std::shared_ptr<engine::Mesh> Pool() {
    std::vector<Vector3> vertices{{0, 0, 0}};
    std::vector<engine::Color32> colors{{255, 255, 255, 255}};
    std::vector<Vector3> normals{Vector3::up};
    for (int ring = 1; ring <= 2; ++ring) {
        const float scale = ring == 1 ? 0.55f : 1.0f;
        const uint8_t level = ring == 1 ? 120 : 0;
        for (int i = 0; i < PoolSegments; ++i) {
            const float angle = 2 * engine::Mathf::PI * float(i) / PoolSegments;
            vertices.push_back(
                {std::sin(angle) * PoolRadius * scale, 0, std::cos(angle) * PoolRadius * scale});
            colors.push_back({level, level, level, 255});
            normals.push_back(Vector3::up);
        }
    }
    // Clockwise seen from above: the engine's front faces.
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i < PoolSegments; ++i) {
        const uint32_t next = (i + 1) % PoolSegments;
        triangles.insert(triangles.end(), {0, 1 + i, 1 + next});
        const uint32_t a = 1 + i, b = 1 + next, c = 1 + PoolSegments + next, d = 1 + PoolSegments + i;
        triangles.insert(triangles.end(), {a, d, c, a, c, b});
    }
    auto mesh = std::make_shared<engine::Mesh>("Underglow Pool");
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetColors(colors);
    mesh->SetTriangles(triangles);
    return mesh;
}

}  // namespace

engine::GameObject& UnderglowModelFactory::Instantiate(const Glow& glow, engine::Transform& bikeContainer) {
    engine::Runtime::AwakeBatch batch;
    engine::GameObject* object = engine::GameObject::Create("Underglow", &bikeContainer);
    object->transform().SetLocalPosition(glow.position);
    auto* light = object->AddComponent<engine::Light>();
    light->type = engine::Light::Type::Point;
    light->color = glow.color;
    light->intensity = glow.intensity;
    light->range = glow.range;

    engine::GameObject* pool = engine::GameObject::Create("Glow", &object->transform());
    pool->transform().SetLocalPosition({0, PoolHeight - glow.position.y, 0});
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Additive, "Underglow");
    material->SetColor(glow.color * engine::Mathf::Min(glow.intensity * 0.4f, 1.0f));
    auto* renderer = pool->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(Pool());
    renderer->SetSharedMaterial(std::move(material));
    pool->AddComponent<KeepUpright>()->KeepRot = Vector3::zero;
    return *object;
}
