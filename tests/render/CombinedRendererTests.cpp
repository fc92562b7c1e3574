// The combined model on the null backend: one draw per kind of look for its parts (colours share it
// through a table of looks), a palette
// that follows the parts, the parts still culled and told about visibility, and the model combined
// again when its parts change.
#include "RenderFixture.h"
#include "platform/render/CombinedMeshRenderer.h"

namespace render_test {
namespace {

using engine::CombinedMeshRenderer;
using engine::RenderFrame;
using engine::Vector3;

// A model of three boxes in a row in front of the camera: two of material A, one of material B,
// whose scrolling texture keeps it out of A's draw.
class CombinedRendererTest : public RenderFixture {
protected:
    CombinedRendererTest() {
        MakeCamera(Vector3::zero);
        materialB->SetColor(engine::Color::blue);
        materialB->textureScroll = {0.5f, 0};
        model = engine::GameObject::Create("Model");
        model->transform().SetPosition({0, 0, 10});
        for (int i = 0; i < 3; ++i) {
            parts.push_back(MakeBox({float(i) - 1, 0, 10}, 0, i == 1 ? materialB : materialA));
            parts.back()->transform().SetParent(&model->transform(), true);
        }
        combined = model->AddComponent<CombinedMeshRenderer>();
    }
    const std::vector<RenderFrame::DrawBatch>& Opaque() const {
        return renderer->lastFrame().passes[0].opaque;
    }

    engine::GameObject* model = nullptr;
    std::vector<engine::MeshRenderer*> parts;
    CombinedMeshRenderer* combined = nullptr;
    std::shared_ptr<engine::Material> materialA = std::make_shared<engine::Material>(),
                                      materialB = std::make_shared<engine::Material>();
};

TEST_F(CombinedRendererTest, ThePartsAreOneDrawPerMaterialPlacedWhereTheyAre) {
    Frame();
    ASSERT_EQ(combined->partCount(), 3);
    ASSERT_EQ(Opaque().size(), 2u);
    for (const auto& batch : Opaque()) {
        EXPECT_EQ(batch.mesh, combined->drawnMesh());
        ASSERT_EQ(batch.paletteSize, 3u);
        EXPECT_EQ(batch.indexCount, batch.material == materialB.get() ? 36u : 72u);
    }
    EXPECT_TRUE(parts[0]->isVisible()) << "a part is still culled and seen";
    EXPECT_EQ(ProbeOf(parts[0]).becameVisible, 1);

    parts[2]->transform().SetPosition({5, 1, 10});
    Frame();
    EXPECT_EQ(Opaque()[0].palette[2].GetPosition(), (Vector3{5, 1, 10}));
    parts[2]->transform().SetPosition({0, 0, -10});  // behind the camera
    Frame();
    EXPECT_FALSE(parts[2]->isVisible());
    EXPECT_EQ(ProbeOf(parts[2]).becameInvisible, 1);
    EXPECT_EQ(Opaque().size(), 2u) << "the model is seen through its other parts";
}

TEST_F(CombinedRendererTest, ItCombinesAgainWhenAPartChangesAndLetsThePartsGoWhenOff) {
    Frame();
    parts[1]->SetEnabled(false);
    Frame();
    EXPECT_EQ(combined->partCount(), 2);
    ASSERT_EQ(Opaque().size(), 1u) << "only material A is left";
    EXPECT_EQ(Opaque()[0].indexCount, 72u);

    parts[1]->SetEnabled(true);
    parts[0]->SetSharedMaterial(materialA->Instantiate());  // a copy that looks the same
    engine::MeshRenderer* fitted = MakeBox({0, 2, 10}, 0, materialB);
    fitted->transform().SetParent(&model->transform(), true);
    Frame();
    EXPECT_EQ(combined->partCount(), 4);
    EXPECT_EQ(Opaque().size(), 2u) << "the copy shares material A's draw";

    materialB->SetColor(engine::Color::red);  // B's parts now look different from the copy made of B
    parts[1]->SetSharedMaterial(materialB->Instantiate());
    materialB->SetColor(engine::Color::green);
    Frame();
    ASSERT_EQ(Opaque().size(), 2u) << "the two looks of B share a draw";
    for (const auto& batch : Opaque())
        EXPECT_EQ(batch.lookCount, batch.material->textureScroll.x > 0 ? 2u : 1u)
            << "B's two colours; A's copy looks as A does";

    combined->SetEnabled(false);
    Frame();
    EXPECT_EQ(Opaque().size(), 4u) << "four parts drawn on their own, each its own material";
    for (const auto& batch : Opaque()) EXPECT_EQ(batch.palette, nullptr);
}

TEST_F(CombinedRendererTest, ColoursMetallicAndSmoothnessComeFromATableMatteAndGlossyApart) {
    materialB->textureScroll = {};  // B now differs from A in colour only
    auto glossy = std::make_shared<engine::Material>();
    glossy->SetColor(engine::Color::red);
    glossy->metallic = 1.5f;  // the shader takes 0..1
    glossy->smoothness = 0.25f;
    auto shiny = glossy->Instantiate();
    shiny->SetColor(engine::Color::green);
    shiny->smoothness = 0.75f;
    for (const auto& material : {glossy, shiny})
        MakeBox({0, 1, 10}, 0, material)->transform().SetParent(&model->transform(), true);
    combined->Combine();
    Frame();
    ASSERT_EQ(Opaque().size(), 2u) << "the matte A and B in one draw, the glossy pair in another";
    for (const auto& batch : Opaque()) {
        ASSERT_EQ(batch.lookCount, 2u);
        const bool matte = batch.indexCount == 108u;
        EXPECT_EQ(batch.indexCount, matte ? 108u : 72u);
        for (uint32_t l = 0; l < batch.lookCount; ++l) {
            const RenderFrame::Look& look = batch.looks[l];
            EXPECT_EQ(look.surface[0], matte ? 0 : 1) << "metallic, clamped";
            EXPECT_EQ(look.surface[1], matte ? 0 : (look.color[0] == 1 ? 0.25f : 0.75f));
        }
    }
    // Each vertex names its entry: the first of A (two boxes) and of the red glossy one.
    const auto& looks = combined->drawnMesh()->looks();
    const auto box = static_cast<std::ptrdiff_t>(unitBox->vertexCount());
    EXPECT_EQ(std::count(looks.begin(), looks.end(), 0), 3 * box);
    EXPECT_EQ(std::count(looks.begin(), looks.end(), 1), 2 * box);
}

TEST_F(CombinedRendererTest, PartsOnAnotherLayerOrCastingNoShadowDrawThemselves) {
    parts[0]->gameObject().SetLayer(8);
    parts[1]->castShadows = false;
    combined->Combine();
    Frame();
    EXPECT_EQ(combined->partCount(), 1);
    EXPECT_EQ(Opaque().size(), 3u);
}

}  // namespace
}  // namespace render_test
