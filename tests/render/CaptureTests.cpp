// Screen capture through the renderer, headless: the null backend hands back the cleared frame.
#include "RenderFixture.h"

namespace render_test {
namespace {

using engine::Color32;

class CaptureTest : public RenderFixture {};

TEST_F(CaptureTest, ReadPixelsCopiesOnlyWhatLiesInsideBothTheFrameAndTheTexture) {
    engine::Camera* camera = MakeCamera(engine::Vector3::zero);
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    Frame();
    const Color32 cleared = Color32::FromColor({0.2f, 0.4f, 0.6f, 1});
    const Color32 untouched{1, 2, 3, 4};
    engine::Texture2D texture(16, 16);
    std::vector<Color32> fill(256, untouched);
    texture.SetPixels32(fill);
    // A source hanging off the bottom-left corner of the frame, copied to the texture's (0, 0).
    ASSERT_TRUE(texture.ReadPixels({-10, -10, 30, 30}, 0, 0));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 10 && y >= 10;
            ASSERT_EQ(texture.GetPixel(x, y), inside ? cleared : untouched) << x << ", " << y;
        }
    }
    // Entirely outside the frame: nothing changes.
    EXPECT_TRUE(texture.ReadPixels({5000, 5000, 10, 10}, 0, 0));
    EXPECT_EQ(texture.GetPixel(0, 0), untouched);
}

TEST_F(CaptureTest, TheRendererRefusesRectanglesOutsideTheFrame) {
    Frame();
    std::vector<Color32> pixels(4);
    EXPECT_TRUE(renderer->ReadFrame(0, 0, 2, 2, pixels));
    EXPECT_FALSE(renderer->ReadFrame(1279, 0, 2, 2, pixels));
    EXPECT_FALSE(renderer->ReadFrame(0, 0, 2, 1, pixels));  // wrong buffer size
    EXPECT_FALSE(renderer->drawsPixels());
}

TEST(CaptureWithoutRendererTest, ReadPixelsWithoutARendererSaysSo) {
    engine::Texture2D texture(4, 4);
    EXPECT_FALSE(texture.ReadPixels({0, 0, 4, 4}, 0, 0));
}

}  // namespace
}  // namespace render_test
