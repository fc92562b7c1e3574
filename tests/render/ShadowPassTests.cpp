// What the renderer hands the backend for the sun's shadow map and for fading near cull distances,
// on the null backend: which renderers cast into the map, that the map's view makes nothing visible,
// and the fade range each batch carries.
#include <array>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/RenderQuality.h"

namespace render_test {
namespace {

using engine::RenderQuality;
using engine::Vector3;

class ShadowPassTest : public RenderFixture {
protected:
    ShadowPassTest() {
        engine::GameObject* sunObject = engine::GameObject::Create("Sun");
        sunObject->transform().SetRotation(engine::Quaternion::Euler(50, 30, 0));
        sun = sunObject->AddComponent<engine::Light>();
        sun->type = engine::Light::Type::Directional;
        camera = MakeCamera({0, 2, -10});
        camera->gameObject().tag = "MainCamera";
        RenderQuality::Set(RenderQuality::Level::Medium);
    }
    ~ShadowPassTest() override { RenderQuality::Set(RenderQuality::Level::High); }

    uint32_t CasterInstances() const {
        uint32_t count = 0;
        for (const auto& batch : renderer->lastFrame().shadow.casters) count += batch.instanceCount;
        return count;
    }

    engine::Light* sun = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(ShadowPassTest, RenderersNearTheViewCastUnlessToldNotToAndTheMapMakesNothingVisible) {
    MakeBox({0, 0, 0});
    MakeBox({3, 0, 5})->castShadows = false;
    // Behind the camera: unseen, but inside the shadowed square, so its shadow can fall into view.
    engine::MeshRenderer* behind = MakeBox({0, 0, -14});
    MakeBox({0, 0, 400});  // far outside the square
    Frame();
    const auto& shadow = renderer->lastFrame().shadow;
    ASSERT_TRUE(shadow.enabled);
    EXPECT_EQ(shadow.size, RenderQuality::SettingsOf(RenderQuality::Level::Medium).shadowMapSize);
    EXPECT_EQ(CasterInstances(), 2u);
    EXPECT_FALSE(behind->isVisible());
    EXPECT_EQ(ProbeOf(behind).becameVisible, 0);
    EXPECT_GT(renderer->lastFrameStats().shadowDrawCalls, 0);
}

TEST_F(ShadowPassTest, NoShadowMapAtLowWithoutASunOrWithoutAMainCamera) {
    MakeBox({0, 0, 0});
    RenderQuality::Set(RenderQuality::Level::Low);
    Frame();
    EXPECT_FALSE(renderer->lastFrame().shadow.enabled) << "low";
    EXPECT_EQ(renderer->lastFrameStats().shadowDrawCalls, 0);

    RenderQuality::Set(RenderQuality::Level::High);
    sun->SetEnabled(false);
    Frame();
    EXPECT_FALSE(renderer->lastFrame().shadow.enabled) << "no sun";

    sun->SetEnabled(true);
    camera->gameObject().tag = "Untagged";
    Frame();
    EXPECT_FALSE(renderer->lastFrame().shadow.enabled) << "no main camera";
}

TEST_F(ShadowPassTest, BatchesOnALayerWithACullDistanceFadeOverItsLastFifth) {
    constexpr int Props = 13;
    std::array<float, engine::Layers::Count> distances{};
    distances[Props] = 200;
    camera->SetLayerCullDistances(distances);
    MakeBox({0, 0, 20}, Props);
    MakeBox({0, 0, 30}, 0, std::make_shared<engine::Material>());
    Frame();
    const auto& opaque = renderer->lastFrame().passes[0].opaque;
    ASSERT_EQ(opaque.size(), 2u);
    int faded = 0;
    for (const auto& batch : opaque) {
        if (batch.fadeEnd == 0) continue;
        ++faded;
        EXPECT_FLOAT_EQ(batch.fadeEnd, 200);
        EXPECT_FLOAT_EQ(batch.fadeStart, 160);
    }
    EXPECT_EQ(faded, 1) << "only the layer with a cull distance fades";
}

}  // namespace
}  // namespace render_test
