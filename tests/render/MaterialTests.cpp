// Shared and per-renderer materials, and named properties.
#include "RenderFixture.h"

namespace render_test {
namespace {

using engine::Color;
using engine::Material;

// Checks how a renderer shares or copies its materials, and how the materials in a scene decide
// the draws of a frame. The first three tests need no frame: they set materials or properties and
// read them back, comparing pointers where identity matters. The last three place a camera and
// renderers, call Frame() and read the first pass it recorded, so the scene has to be complete
// before that call.
class MaterialTest : public RenderFixture {};

TEST_F(MaterialTest, MaterialGivesTheRendererItsOwnCopyOnceAndLeavesTheSharedOneAlone) {
    auto paint = std::make_shared<Material>(Material::Shader::Lit, "Paint");
    engine::MeshRenderer* bike = MakeBox({0, 0, 0}, 0, paint);
    engine::MeshRenderer* other = MakeBox({0, 0, 0}, 0, paint);

    const auto own = bike->material();
    own->SetColor("_Color", Color::red);
    EXPECT_EQ(bike->material(), own);  // the same copy on every later call
    EXPECT_EQ(own->name, "Paint (Instance)");
    // The copy takes over the renderer's slot, so even the shared getter returns it now. Only this
    // renderer is affected: the other box still points at paint.
    EXPECT_EQ(bike->sharedMaterial(), own);
    EXPECT_EQ(paint->color(), Color::white);
    EXPECT_EQ(other->sharedMaterial(), paint);

    // Assigning shared materials again drops the copy.
    bike->SetSharedMaterial(paint);
    // The slot holds paint again, so this call makes a second copy instead of finding the first.
    EXPECT_NE(bike->material(), own);
}

TEST_F(MaterialTest, MaterialsCopiesEverySlotAndSetMaterialsTakesThemAsGiven) {
    auto body = std::make_shared<Material>(Material::Shader::Lit, "Body");
    auto glass = std::make_shared<Material>(Material::Shader::Transparent, "Glass");
    engine::MeshRenderer* car = MakeBox({0, 0, 0});
    car->SetSharedMaterials({body, glass});
    // Repainting slot 0 the way the workshop does: take the materials, change, give them back.
    auto materials = car->materials();
    // The vector holds pointers to the copies, so this colours the material itself, not a
    // temporary.
    materials[0]->SetColor("_Color", Color::blue);
    car->SetMaterials(materials);
    EXPECT_EQ(car->sharedMaterials()[0]->color(), Color::blue);
    EXPECT_EQ(body->color(), Color::white);
    // Nothing changed the glass, yet its slot holds a copy too, because materials() copies every
    // slot and not just those edited afterwards.
    EXPECT_NE(car->sharedMaterials()[1], glass);
    // Burnt paint: every slot replaced, and the stored originals put back later.
    const auto stored = std::vector{body, glass};
    auto burnt = std::make_shared<Material>(Material::Shader::Lit, "Burnt");
    car->SetSharedMaterials({burnt, burnt});
    car->SetSharedMaterials(stored);
    // Compares pointers, not contents: equal-looking copies would fail here.
    EXPECT_EQ(car->sharedMaterials(), stored);
}

TEST_F(MaterialTest, NamedPropertiesMapOntoTheShaderInputs) {
    Material material(Material::Shader::Unlit);
    material.SetColor("_Color", Color::green);
    material.SetColor("_EmissionColor", Color::yellow);
    material.SetColor("_Tint", Color::cyan);
    material.SetFloat("_Glossiness", 0.5f);
    EXPECT_EQ(material.color(), Color::green);
    EXPECT_EQ(material.emissionColor(), Color::yellow);
    EXPECT_EQ(material.GetColor("_Tint"), Color::cyan);
    // An unknown name reads as black without failing, so only HasProperty() can tell it from a
    // colour that really is black.
    EXPECT_EQ(material.GetColor("_Missing"), Color::black);
    EXPECT_FLOAT_EQ(material.GetFloat("_Glossiness"), 0.5f);
    EXPECT_TRUE(material.HasProperty("_MainTex"));
    EXPECT_FALSE(material.HasProperty("_Missing"));
}

TEST_F(MaterialTest, RenderersSharingAMeshAndMaterialAreOneInstancedDraw) {
    MakeCamera({0, 0, -20});
    // Integer division lays out a 10 by 10 grid: i = 37 lands at x = 7, y = 3.
    for (int i = 0; i < 100; ++i) MakeBox({float(i % 10), float(i / 10), 0});
    engine::MeshRenderer* tinted = MakeBox({0, 0, 5});
    // Taking material() gives this box its own copy, which keeps it out of the batch the other
    // hundred share.
    tinted->material()->SetColor(Color::red);
    Frame();
    const auto& pass = renderer->lastFrame().passes[0];
    ASSERT_EQ(pass.opaque.size(), 2u);
    uint32_t total = 0;
    for (const auto& batch : pass.opaque) total += batch.instanceCount;
    EXPECT_EQ(total, 101u);
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 2);
}

TEST_F(MaterialTest, BlendedSurfacesDrawAfterOpaqueOnesFurthestFirst) {
    MakeCamera({0, 0, -20});
    auto glass = std::make_shared<Material>(Material::Shader::Transparent);
    auto glow = std::make_shared<Material>(Material::Shader::Additive);
    // From the camera at z = -20 the glass is 20 away, the glow 30 and the opaque box 25. The
    // glass is made first, so creation order would give the wrong result.
    MakeBox({0, 0, 0}, 0, glass);
    MakeBox({0, 0, 10}, 0, glow);
    MakeBox({0, 0, 5});
    Frame();
    const auto& pass = renderer->lastFrame().passes[0];
    ASSERT_EQ(pass.opaque.size(), 1u);
    ASSERT_EQ(pass.blended.size(), 2u);
    EXPECT_EQ(pass.blended[0].material, glow.get());
    EXPECT_EQ(pass.blended[1].material, glass.get());
}

TEST_F(MaterialTest, SubMeshesWithoutAMaterialAreNotDrawn) {
    MakeCamera({0, 0, -20});
    engine::GameObject* object = engine::GameObject::Create("Wheel");
    auto* wheel = object->AddComponent<engine::MeshRenderer>();
    wheel->SetMesh(engine::ProceduralMesh::Wheel(1, 0.5f, 0.6f));
    wheel->SetSharedMaterial(defaultMaterial);  // tyre only
    Frame();
    // The wheel mesh has two sub-meshes but only slot 0 is filled, so the rim adds no batch.
    ASSERT_EQ(renderer->lastFrame().passes[0].opaque.size(), 1u);
    EXPECT_EQ(renderer->lastFrame().passes[0].opaque[0].subMesh, 0);
}

}  // namespace
}  // namespace render_test
