/*
 * Builds the four prop meshes once, in the constructor, and then turns each map prop into a game
 * object that refers to the shared mesh of its kind. Create looks the kind up by the prop's type
 * and adds the renderer, the collider and the body in their dormant state. Mesh and collider
 * dimensions are written separately, so a change to one shape has to be made in both places.
 */
#include "world/CityPropFactory.h"

#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityMeshBatch.h"
#include "world/CityPalette.h"

using engine::Vector3;

namespace {

// A traffic cone: a square foot and a tapering body with a white band.
std::shared_ptr<engine::Mesh> ConeMesh() {
    CityMeshBatch batch;
    batch.AddBox(Vector3::zero, {0.42f, 0.04f, 0.42f}, 0, CityPalette::coneOrange, CityMeshBatch::Render);
    constexpr int kSides = 8;
    struct Ring {
        float y, radius;
        engine::Color32 color;
    };
    // Each band is painted in the colour of its lower ring: orange from 0.04 to 0.32, white up to
    // 0.46, then orange to the tip. The first ring starts at 0.04, the thickness of the foot, and
    // the last ends at 0.7, the height of the collider.
    const Ring rings[] = {{0.04f, 0.17f, CityPalette::coneOrange},
                          {0.32f, 0.11f, CityPalette::coneWhite},
                          {0.46f, 0.085f, CityPalette::coneOrange},
                          {0.7f, 0.03f, CityPalette::coneOrange}};
    // With i equal to kSides the angle is a full turn and lands on the first corner again, so the
    // loop closes the ring without wrapping the index.
    auto at = [](const Ring& ring, int i) {
        const float angle = 2 * engine::Mathf::PI * static_cast<float>(i) / kSides;
        return Vector3{std::cos(angle) * ring.radius, ring.y, std::sin(angle) * ring.radius};
    };
    for (size_t r = 0; r + 1 < std::size(rings); ++r) {
        for (int i = 0; i < kSides; ++i) {
            // The cone's axis runs through the origin, so the sum of two neighbouring corners,
            // with y left out, points outwards from the face between them.
            const Vector3 a = at(rings[r], i), b = at(rings[r], i + 1);
            batch.AddQuad(a, b, at(rings[r + 1], i + 1), at(rings[r + 1], i),
                          Vector3{a.x + b.x, 0, a.z + b.z}, rings[r].color, CityMeshBatch::Render);
        }
    }
    return batch.ToMesh("Cone");
}

// The second box starts at 0.5, the height of the first, which gives the two halves the total
// height of 1.0 that the collider uses.
std::shared_ptr<engine::Mesh> BarrierMesh() {
    CityMeshBatch batch;
    batch.AddBox(Vector3::zero, {2.0f, 0.5f, 0.35f}, 0, CityPalette::barrierRed, CityMeshBatch::Render);
    batch.AddBox({0, 0.5f, 0}, {2.0f, 0.5f, 0.35f}, 0, CityPalette::coneWhite, CityMeshBatch::Render);
    return batch.ToMesh("Barrier");
}

// The lid is the widest and highest part, so it sets the collider: twice 0.32 is 0.64 across, and
// 0.9 plus 0.08 is 0.98 high.
std::shared_ptr<engine::Mesh> BinMesh() {
    CityMeshBatch batch;
    batch.AddPrism(Vector3::zero, 0.3f, 0.9f, 10, CityPalette::binGreen, CityMeshBatch::Render);
    batch.AddPrism({0, 0.9f, 0}, 0.32f, 0.08f, 10, CityPalette::binLid, CityMeshBatch::Render);
    return batch.ToMesh("Bin");
}

std::shared_ptr<engine::Mesh> CrateMesh() {
    CityMeshBatch batch;
    batch.AddBox(Vector3::zero, Vector3::one, 0, CityPalette::crate, CityMeshBatch::Render);
    return batch.ToMesh("Crate");
}

}  // namespace

// The order of the kinds must match the values of CityMap::PropType, because Create uses the type
// as an index. The three values after each name are the mesh, the collider size and the mass.
CityPropFactory::CityPropFactory(std::shared_ptr<engine::Material> material, WorldLayers::Placement placement)
    : material_(std::move(material)),
      placement_(std::move(placement)),
      kinds_{Kind{"Cone", ConeMesh(), {0.42f, 0.7f, 0.42f}, 4},
             Kind{"Barrier", BarrierMesh(), {2.0f, 1.0f, 0.35f}, 20},
             Kind{"Bin", BinMesh(), {0.64f, 0.98f, 0.64f}, 12},
             Kind{"Crate", CrateMesh(), Vector3::one, 25}} {}

engine::GameObject* CityPropFactory::Create(const CityMap::Prop& prop, Vector3 offset,
                                            engine::Transform& parent) const {
    // There is no range check here, so a new prop type needs its own entry in kinds_ first.
    const Kind& kind = kinds_[static_cast<size_t>(prop.type)];
    engine::GameObject* object = engine::GameObject::Create(kind.name, &parent);
    object->SetLayer(placement_.layer);
    object->tag = placement_.tag;
    object->transform().SetPositionAndRotation(
        Vector3{prop.position.x, prop.position.y, prop.position.z} + offset,
        engine::Quaternion::Euler(0, prop.yaw, 0));

    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(kind.mesh);
    renderer->SetSharedMaterial(material_);
    renderer->SetEnabled(false);

    // Unseen, the prop takes no part in physics; once seen it stays frozen until the player hits it.
    auto* collider = object->AddComponent<engine::BoxCollider>();
    collider->SetSize(kind.size);
    // The prop's origin is on the ground, so the box is raised by half its height; for the cone
    // that is 0.35.
    collider->SetCenter({0, kind.size.y * 0.5f, 0});
    collider->SetEnabled(false);

    auto* body = object->AddComponent<engine::Rigidbody>();
    body->SetMass(kind.mass);
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
    body->SetUseGravity(false);
    body->SetConstraints(engine::Rigidbody::FreezeAll);
    // One iteration of each solver pass is the cheapest setting and resolves contacts less
    // exactly, a trade that counts when many props are knocked about together.
    body->SetSolverIterations(1);
    body->SetSolverVelocityIterations(1);
    return object;
}
