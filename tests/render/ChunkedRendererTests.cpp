// The chunked renderer on the null backend: each chunk culled on its own, one draw per material for
// what a view sees, copies drawn at their offsets, and one draw into the shadow map.
#include <algorithm>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/ChunkedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/RenderQuality.h"

namespace render_test {
namespace {

using engine::ChunkedMeshRenderer;
using engine::RenderFrame;
using engine::Vector3;

// Tests how one mesh cut into chunks is culled and batched. The fixture packs the boxes into a
// single mesh with a sub-mesh per material and registers the index ranges and bounds of each
// chunk; a test then places the camera, calls Frame and reads the batches the renderer recorded
// for that frame. Expected counts build on the 36 indices of a box: six faces of two triangles.
constexpr uint32_t BoxIndices = 36;

// Three chunks in a row across x at z = 20, each a box of material A with a box of material B on top.
class ChunkedRendererTest : public RenderFixture {
protected:
    ChunkedRendererTest() {
        const auto box = engine::ProceduralMesh::Box(Vector3::one);
        auto mesh = std::make_shared<engine::Mesh>("Chunks");
        std::vector<Vector3> vertices, normals;
        std::vector<uint32_t> lists[2];
        std::vector<ChunkedMeshRenderer::Range> ranges[3];
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int part = 0; part < 2; ++part) {
                const Vector3 at = ChunkCentre(chunk) + Vector3{0, float(part) * 2, 0};
                // Taken before the box is appended: its own indices count from 0, so each is
                // shifted by the vertices already in the shared mesh.
                const uint32_t base = static_cast<uint32_t>(vertices.size());
                for (const Vector3& v : box->vertices()) vertices.push_back(v + at);
                normals.insert(normals.end(), box->normals().begin(), box->normals().end());
                // The range opens where the list now ends, so it must be recorded before the
                // indices go in. Each chunk adds 36 per list, which gives chunk 2 the range {72,
                // 36} in both.
                ranges[chunk].push_back({static_cast<uint32_t>(lists[part].size()), BoxIndices});
                for (uint32_t index : box->GetTriangles()) lists[part].push_back(base + index);
            }
        }
        mesh->SetVertices(vertices);
        mesh->SetNormals(normals);
        mesh->SetSubMeshCount(2);
        mesh->SetTriangles(lists[0], 0);
        mesh->SetTriangles(lists[1], 1);
        engine::GameObject* object = engine::GameObject::Create("City");
        object->AddComponent<VisibilityProbe>();
        chunked = object->AddComponent<ChunkedMeshRenderer>();
        chunked->SetMesh(mesh);
        chunked->SetSharedMaterials({materialA, materialB});
        // The bounds are raised by 1 because the two unit boxes stand at y = 0 and y = 2 and
        // together span -0.5 to 2.5.
        for (int chunk = 0; chunk < 3; ++chunk)
            chunked->AddChunk(engine::Bounds{ChunkCentre(chunk) + Vector3{0, 1, 0}, {0.5f, 1.5f, 0.5f}},
                              ranges[chunk]);
    }
    // Chunks stand at x = -30, 0 and 30. Seen from the origin the outer ones lie 30 aside at depth
    // 20 and fall out of view; from z = -40 the depth is 60 and they fit.
    static Vector3 ChunkCentre(int chunk) { return {float(chunk - 1) * 30, 0, 20}; }

    const std::vector<RenderFrame::DrawBatch>& Opaque() const {
        return renderer->lastFrame().passes[0].opaque;
    }
    // Multiplied by the instance count, so the sum holds however the renderer splits or instances
    // the draws.
    uint32_t IndicesOf(const engine::Material* material) const {
        uint32_t count = 0;
        for (const auto& batch : Opaque()) {
            if (batch.material == material) count += batch.indexCount * batch.instanceCount;
        }
        return count;
    }

    ChunkedMeshRenderer* chunked = nullptr;
    std::shared_ptr<engine::Material> materialA = std::make_shared<engine::Material>(),
                                      materialB = std::make_shared<engine::Material>();
};

TEST_F(ChunkedRendererTest, OnlyTheChunksInViewAreDrawnInOneDrawPerMaterial) {
    engine::Camera* camera = MakeCamera(Vector3::zero);  // sees the middle chunk only
    Frame();
    ASSERT_EQ(Opaque().size(), 2u);
    EXPECT_EQ(IndicesOf(materialA.get()), BoxIndices);
    EXPECT_EQ(IndicesOf(materialB.get()), BoxIndices);
    EXPECT_EQ(renderer->lastFrameStats().triangles, 2 * BoxIndices / 3);

    camera->transform().SetPosition({0, 0, -40});  // all three
    Frame();
    ASSERT_EQ(Opaque().size(), 2u);
    EXPECT_EQ(IndicesOf(materialA.get()), 3 * BoxIndices);
    EXPECT_EQ(IndicesOf(materialB.get()), 3 * BoxIndices);
    const RenderFrame::DrawBatch& first = Opaque()[0];
    ASSERT_NE(first.indices, nullptr);
    const auto& listed = first.indices->indices();
    const auto& own = chunked->mesh()->GetTriangles(first.subMesh);
    ASSERT_EQ(listed.size(), own.size()) << "the list holds the chunks' own triangles";
    // The size check above must pass first, as this form of is_permutation reads as many elements
    // from own as listed has. Order is left free because the chunks are listed by distance.
    EXPECT_TRUE(std::is_permutation(listed.begin(), listed.end(), own.begin()));
    // own[36] is the first index of chunk 1, after the 36 of chunk 0.
    EXPECT_EQ(listed[0], own[BoxIndices]) << "the nearest chunk (the middle one) first";

    camera->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::back));  // none
    Frame();
    Frame();
    EXPECT_TRUE(Opaque().empty());
    EXPECT_FALSE(chunked->isVisible());
    // One notice in spite of two frames out of view.
    EXPECT_EQ(ProbeOf(chunked).becameInvisible, 1);
}

TEST_F(ChunkedRendererTest, ACopyIsDrawnAtItsOffsetAndCulledOnItsOwn) {
    chunked->AddCopy(1, {0, 0, 100});
    engine::Camera* camera = MakeCamera(Vector3::zero);
    camera->farClipPlane = 200;
    Frame();
    ASSERT_EQ(Opaque().size(), 4u) << "the chunk and its copy, each in both materials";
    bool copyDrawn = false;
    for (const auto& batch : Opaque()) {
        const engine::Matrix4x4& matrix = renderer->lastFrame().passes[0].instances[batch.firstInstance];
        // The vertices already hold the chunk's place at z = 20, so the instance matrix carries
        // just the offset of 100.
        copyDrawn |= matrix.GetPosition() == Vector3{0, 0, 100};
        EXPECT_EQ(batch.indexCount, BoxIndices);
    }
    EXPECT_TRUE(copyDrawn);

    camera->farClipPlane = 60;  // the copy at 120 is beyond the far plane
    Frame();
    EXPECT_EQ(Opaque().size(), 2u);
}

TEST_F(ChunkedRendererTest, TheShadowMapTakesEveryOpaqueSubMeshInOneDraw) {
    engine::GameObject* sunObject = engine::GameObject::Create("Sun");
    sunObject->transform().SetRotation(engine::Quaternion::Euler(50, 30, 0));
    sunObject->AddComponent<engine::Light>()->type = engine::Light::Type::Directional;
    engine::Camera* camera = MakeCamera({0, 2, 0});
    camera->gameObject().tag = "MainCamera";
    engine::RenderQuality::Set(engine::RenderQuality::Level::Medium);
    Frame();
    // The level is global, so it goes back before the assertions, which may leave the test early;
    // the recorded frame stays as it was drawn.
    engine::RenderQuality::Set(engine::RenderQuality::Level::High);
    const auto& shadow = renderer->lastFrame().shadow;
    ASSERT_TRUE(shadow.enabled);
    ASSERT_EQ(shadow.casters.size(), 1u);
    EXPECT_EQ(shadow.casters[0].subMesh, RenderFrame::AllSubMeshes);
    EXPECT_EQ(shadow.casters[0].indexCount % (2 * BoxIndices), 0u) << "both boxes of each chunk";
    EXPECT_GT(shadow.casters[0].indexCount, 0u);

    chunked->castShadows = false;
    Frame();
    EXPECT_TRUE(renderer->lastFrame().shadow.casters.empty());
}

}  // namespace
}  // namespace render_test
