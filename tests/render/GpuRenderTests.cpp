// Real drawing, read back pixel by pixel: in an SDL window (under Xvfb when there is no display) and
// in the offscreen twin. Both must draw the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "XvfbDisplay.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/CombinedMeshRenderer.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenHost.h"
#include "platform/render/PngCodec.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/WindowHost.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"
#include "support/TempPath.h"

namespace render_test {
namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::Vector3;

// Draws small scenes on a real graphics backend and judges them by the colours read back. The
// fixture resets the engine's global state, builds a runtime, then a host on top of it, and a
// camera at z = -10 facing the origin; tests add objects, call Draw and sample pixels, with (0, 0)
// at the bottom left. Every test runs once in a window and once offscreen against the same
// expected values. Objects and settings changed between two Draw calls show in the later one,
// which lets a single test compare a before and an after.
enum class HostKind { Window, Offscreen };

constexpr int Width = 320, Height = 240;
constexpr Color32 Background{0, 0, 128, 255};

class GpuRenderTest : public ::testing::TestWithParam<HostKind> {
protected:
    // A failed assertion here ends the set-up and GoogleTest skips the test body, so tests can use
    // host and camera without checking them. TearDown still runs and copes with a host that was
    // never made.
    void SetUp() override {
        engine::Screen::ResetForTests();
        engine::Application::ResetForTests();
        engine::Layers::ResetToDefaults();
        engine::RenderSettings::ResetForTests();
        runtime = std::make_unique<engine::Runtime>();
        if (GetParam() == HostKind::Window) {
            std::string error;
            ASSERT_TRUE(EnsureDisplay(&error)) << error;
            host = OpenTestWindow(*runtime, Width, Height, &error);
            ASSERT_TRUE(host) << error;
        } else {
            host = engine::OffscreenHost::Create(*runtime, {Width, Height, true});
        }
        ASSERT_TRUE(host->renderer().drawsPixels())
            << "no GPU context: " << host->renderer().backend().description();
        // Sample positions in the tests are fixed numbers for 320 by 240, such as (160, 120) for
        // the middle; a window of another size would shift them all.
        ASSERT_EQ(engine::Screen::width(), Width);
        ASSERT_EQ(engine::Screen::height(), Height);

        engine::GameObject* eye = engine::GameObject::Create("Camera");
        eye->transform().SetPosition({0, 0, -10});
        camera = eye->AddComponent<engine::Camera>();
        camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
        camera->backgroundColor = Background.ToColor();
    }
    void TearDown() override {
        // Reverse order of creation: the host was created on the runtime, so it goes first.
        host.reset();
        runtime.reset();
    }

    // The size goes into the mesh, not into the transform's scale. A test that wants boxes to
    // share a draw has to give them one mesh itself.
    engine::MeshRenderer* Box(Vector3 position, Vector3 size, std::shared_ptr<Material> material) {
        engine::GameObject* object = engine::GameObject::Create("Box");
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(engine::ProceduralMesh::Box(size));
        renderer->SetSharedMaterial(std::move(material));
        return renderer;
    }
    static std::shared_ptr<Material> Paint(Material::Shader shader, Color color) {
        auto material = std::make_shared<Material>(shader);
        material->SetColor(color);
        return material;
    }
    // Reads one pixel, counted from the bottom left. EXPECT is used because an ASSERT cannot
    // return from a function with a result; when the read fails, the test is marked as failed and
    // whatever the vector holds comes back.
    Color32 Pixel(int x, int y) {
        std::vector<Color32> one(1);
        EXPECT_TRUE(host->renderer().ReadFrame(x, y, 1, 1, one));
        return one[0];
    }
    void Draw() { runtime->Frame(0.02f); }

    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::RenderHost> host;
    engine::Camera* camera = nullptr;
};

// Within a couple of steps per channel (software rasterisers round differently).
::testing::AssertionResult Near(Color32 got, Color32 want, int tolerance = 3) {
    // The differences are signed ints, so falling short counts like overshooting: with tolerance
    // 3, 125 against 128 passes and 124 fails.
    const int d[4] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a)
                   << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ", "
                   << int(want.a) << ")";
    return ::testing::AssertionSuccess();
}

// The interface: a label-like bar at the top left, a 2 by 2 texture, and a clipped bar.
struct TestInterface : engine::UiLayer {
    engine::Texture2D checker{2, 2, engine::Texture2D::Format::RGBA32, false};
    TestInterface() {
        // Point filtering keeps each texel one flat colour across its 20 by 20 pixels of the 40 by
        // 40 quad; smoothing could mix neighbours at the sample points.
        checker.filterMode = engine::Texture2D::FilterMode::Point;
        checker.SetPixel(0, 0, {255, 255, 255, 255});
        checker.SetPixel(1, 0, {255, 0, 0, 255});
        checker.SetPixel(0, 1, {0, 0, 255, 255});
        checker.SetPixel(1, 1, {0, 0, 0, 255});
        checker.Apply();
    }
    void DrawUi(engine::UiCanvas& canvas) override {
        canvas.DrawRect({10, 200, 60, 20}, {0, 255, 0, 255}, nullptr, 0);
        canvas.DrawRect({250, 10, 40, 40}, {255, 255, 255, 255}, &checker, 1);
        // Clips to x 100 to 150. The next bar runs to 200, so its right half, where the test
        // samples x = 175, must stay background.
        canvas.PushClipRect({100, 10, 50, 20});
        canvas.DrawRect({100, 10, 100, 20}, {255, 255, 0, 255}, nullptr, 2);
        canvas.PopClipRect();
        // Half-transparent over the bar: blends, and the frame stays opaque.
        canvas.DrawRect({40, 200, 30, 20}, {255, 0, 0, 128}, nullptr, 3);
    }
};

TEST_P(GpuRenderTest, AColouredBoxAndTheInterfaceLandWhereTheyShould) {
    Box(Vector3::zero, {2, 2, 2}, Paint(Material::Shader::Unlit, Color::red));
    TestInterface ui;
    host->renderer().AddUiLayer(&ui);
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {255, 0, 0, 255})) << "box in the middle";
    EXPECT_TRUE(Near(Pixel(5, 5), Background)) << "background in the corner";
    EXPECT_TRUE(Near(Pixel(20, 210), {0, 255, 0, 255})) << "label bar";
    // At x = 60 the bar (10 to 70) and the red quad (40 to 70) overlap. Alpha 128 gives 128 of red
    // and leaves 255 * 127 / 255 = 127 of green; x = 20 above shows the bar alone.
    EXPECT_TRUE(Near(Pixel(60, 210), {128, 127, 0, 255}, 4)) << "half-transparent red over green";
    // Texture (0, 0) is its bottom-left texel.
    EXPECT_TRUE(Near(Pixel(255, 15), {255, 255, 255, 255})) << "checker bottom left";
    EXPECT_TRUE(Near(Pixel(285, 15), {255, 0, 0, 255})) << "checker bottom right";
    EXPECT_TRUE(Near(Pixel(255, 45), {0, 0, 255, 255})) << "checker top left";
    EXPECT_TRUE(Near(Pixel(285, 45), {0, 0, 0, 255})) << "checker top right";
    EXPECT_TRUE(Near(Pixel(125, 20), {255, 255, 0, 255})) << "inside the clip";
    EXPECT_TRUE(Near(Pixel(175, 20), Background)) << "outside the clip";
    // The renderer was given a pointer to a local, and the host outlives the test body until
    // TearDown, so the layer has to be taken off before it goes out of scope.
    host->renderer().RemoveUiLayer(&ui);
}

TEST_P(GpuRenderTest, InstanceColoursTintBoxesThatShareOneDraw) {
    const auto white = Paint(Material::Shader::Unlit, Color::white);
    engine::MeshRenderer* left = Box({-2, 0, 0}, {2, 2, 2}, white);
    engine::MeshRenderer* right = Box({2, 0, 0}, {2, 2, 2}, white);
    // Sharing the left box's mesh, together with the material, lets both go into one instanced
    // draw; only the places and colours differ, and those travel per instance.
    right->SetMesh(left->mesh());
    left->instanceColor = Color::red;
    right->instanceColor = Color::blue;
    Draw();
    EXPECT_EQ(host->renderer().lastFrameStats().drawCalls, 1);
    EXPECT_TRUE(Near(Pixel(160 - 45, 120), {255, 0, 0, 255})) << "left box";
    EXPECT_TRUE(Near(Pixel(160 + 45, 120), {0, 0, 255, 255})) << "right box";
}

TEST_P(GpuRenderTest, ScreenshotsAndReadPixelsHoldTheFrameBottomRowFirst) {
    // Red above the middle, green below it.
    Box({0, 1.5f, 0}, {20, 3, 1}, Paint(Material::Shader::Unlit, Color::red));
    // The two boxes meet at y = 0, row 120 of the frame, so row 160 is red and row 80 green. An
    // image handed back top row first would swap them.
    Box({0, -1.5f, 0}, {20, 3, 1}, Paint(Material::Shader::Unlit, Color::green));
    host->Run({0.02, 0.02});
    EXPECT_TRUE(Near(Pixel(160, 160), {255, 0, 0, 255}));

    const std::string path = testing_support::TempPath("drivora_screenshot.png").string();
    ASSERT_TRUE(host->SaveScreenshot(path));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    engine::PngCodec::Image image;
    ASSERT_TRUE(engine::PngCodec::Decode(bytes, image));
    ASSERT_EQ(image.width, Width);
    ASSERT_EQ(image.height, Height);
    EXPECT_TRUE(Near(image.pixels[size_t(160) * Width + 160], {255, 0, 0, 255}));
    EXPECT_TRUE(Near(image.pixels[size_t(80) * Width + 160], {0, 255, 0, 255}));
    std::filesystem::remove(path);

    engine::Texture2D capture(40, 40, engine::Texture2D::Format::RGB24, false);
    // Copies rows 100 to 139, which straddle the seam at 120: row 39 of the texture is screen row
    // 139, red, and row 0 is screen row 100, green.
    ASSERT_TRUE(capture.ReadPixels({140, 100, 40, 40}, 0, 0));
    EXPECT_TRUE(Near(capture.GetPixel(20, 39), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(capture.GetPixel(20, 0), {0, 255, 0, 255}));
}

TEST_P(GpuRenderTest, OnlyFrontFacesAreDrawn) {
    // Seen from inside, a box shows its back faces, which are culled.
    Box({0, 0, -10}, {4, 4, 4}, Paint(Material::Shader::Unlit, Color::red));
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), Background));
}

TEST_P(GpuRenderTest, TheSunLightsTheFacesTurnedTowardsIt) {
    // Without ambient light a face turned from the sun is black, so the check can ask for black
    // itself.
    engine::RenderSettings::ambient.intensity = 0;
    Box(Vector3::zero, {2, 2, 2}, Paint(Material::Shader::Lit, Color::white));
    engine::GameObject* sunObject = engine::GameObject::Create("Sun");
    auto* sun = sunObject->AddComponent<engine::Light>();
    sun->type = engine::Light::Type::Directional;
    sunObject->transform().SetRotation(
        engine::Quaternion::LookRotation(Vector3::forward));  // shines away from us
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {255, 255, 255, 255}));
    sunObject->transform().SetRotation(
        engine::Quaternion::LookRotation(Vector3::back));  // lights the far side
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {0, 0, 0, 255}));
    // A red point light in front of the box lights it red.
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    // One unit before the near face at z = -1. The sun still shines on the far side, so what
    // reaches this face comes from the lamp alone.
    lamp->transform().SetPosition({0, 0, -2});
    auto* point = lamp->AddComponent<engine::Light>();
    point->color = Color::red;
    point->range = 20;
    Draw();
    const Color32 lit = Pixel(160, 120);
    EXPECT_GT(lit.r, 150);
    EXPECT_LT(lit.g, 5);
}

TEST_P(GpuRenderTest, ASpotLightLightsOnlyInsideItsCone) {
    engine::RenderSettings::ambient.intensity = 0;
    Box(Vector3::zero, {20, 20, 0.1f}, Paint(Material::Shader::Lit, Color::white));
    engine::GameObject* lamp = engine::GameObject::Create("Spot");
    lamp->transform().SetPosition({0, 0, -3});
    auto* spot = lamp->AddComponent<engine::Light>();
    spot->type = engine::Light::Type::Spot;
    spot->spotAngle = 30;  // about 0.8 units wide on the wall, 3 units away
    spot->range = 20;
    Draw();
    EXPECT_GT(Pixel(160, 120).r, 150) << "inside the cone";
    // The wall's near face is 2.95 from the lamp, and half of the 30 degree opening gives a lit
    // radius of 2.95 * tan 15 = 0.79, well short of this spot.
    EXPECT_TRUE(Near(Pixel(215, 120), {0, 0, 0, 255})) << "2.5 units to the side, outside the cone";
    spot->type = engine::Light::Type::Point;
    Draw();
    // The counter-check: with position and range unchanged, light arriving here shows that the
    // cone, not distance, kept it dark.
    EXPECT_GT(Pixel(215, 120).r, 60) << "a point light at the same place reaches there";
    // Back to a spot before turning the lamp, because a point light shines the same way in every
    // direction and the turn would change nothing.
    spot->type = engine::Light::Type::Spot;
    lamp->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::back));
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {0, 0, 0, 255})) << "turned away, it lights nothing";
}

// A light beside the camera, facing a dark red wall: the highlight sits in the middle of the frame.
TEST_P(GpuRenderTest, SmoothSurfacesCatchHighlightsAndMetalTintsThem) {
    engine::RenderSettings::ambient.intensity = 0;
    // The colour has no green, so green in a pixel can come only from an uncoloured highlight. The
    // test keeps the pointer and edits this material between draws.
    auto wall = Paint(Material::Shader::Lit, Color(0.5f, 0, 0, 1));
    Box(Vector3::zero, {20, 20, 0.1f}, wall);
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    // On the view axis between camera and wall, so the mirror reflection comes straight back along
    // it to the middle pixel.
    lamp->transform().SetPosition({0, 0, -5});
    lamp->AddComponent<engine::Light>()->range = 20;
    Draw();
    const Color32 matte = Pixel(160, 120);
    EXPECT_GT(matte.r, 40);
    EXPECT_LT(matte.g, 3) << "smoothness 0: plain diffuse, no highlight";

    wall->smoothness = 0.9f;
    Draw();
    const Color32 gloss = Pixel(160, 120);
    EXPECT_GT(gloss.g, 200) << "a clear-coat highlight is white";
    EXPECT_LT(Pixel(300, 120).g, gloss.g / 4) << "and tight: it fades away from the mirror direction";

    wall->metallic = 1;
    Draw();
    const Color32 metal = Pixel(160, 120);
    EXPECT_GT(metal.r, 200);
    EXPECT_LT(metal.g, 3) << "a metal's highlight takes its colour";
}

TEST_P(GpuRenderTest, FogHidesFarGeometryAndTheSkyFillsASkyboxCamera) {
    Box({0, 0, 90}, {40, 40, 1}, Paint(Material::Shader::Unlit, Color::red));
    // Linear fog runs from 10 to 50. The box's face at z = 89.5 is 99.5 from the camera, so the
    // fog covers it fully and the pixel is pure grey with no red left.
    engine::RenderSettings::fog = {true, engine::RenderSettings::FogMode::Linear, Color::grey, 0.01f, 10, 50};
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), Color32::FromColor(Color::grey)));

    engine::RenderSettings::fog.enabled = false;
    engine::RenderSettings::sky = {Color::blue, Color::white, Color::black};
    camera->clearFlags = engine::Camera::ClearFlags::Skybox;
    camera->transform().SetPosition({0, 0, 200});  // past the box, looking at open sky
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {255, 255, 255, 255}, 12)) << "the horizon";
    const Color32 top = Pixel(160, 235), bottom = Pixel(160, 5);
    EXPECT_GT(top.b, top.r + 60) << "towards the top of the sky";
    EXPECT_LT(int(bottom.r) + bottom.g + bottom.b, 600) << "towards the ground";
}

TEST_P(GpuRenderTest, FlaresAndParticlesGlowAdditively) {
    engine::GameObject* siren = engine::GameObject::Create("Siren");
    auto* flare = siren->AddComponent<engine::LensFlare>();
    flare->color = Color::red;
    flare->size = 4;
    Draw();
    const Color32 glowing = Pixel(160, 120);
    EXPECT_GT(glowing.r, 200);
    // Adding red leaves the background's blue of 128 as it was; ordinary blending would have
    // lowered it.
    EXPECT_NEAR(glowing.b, Background.b, 3);
    flare->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), Background));
    // A wall in front hides the flare.
    flare->SetEnabled(true);
    // At z = -2, between the camera and the flare at the origin. A pure green pixel also shows
    // that no glow is added over the wall.
    Box({0, 0, -2}, {10, 10, 0.1f}, Paint(Material::Shader::Unlit, Color::green));
    Draw();
    EXPECT_TRUE(Near(Pixel(160, 120), {0, 255, 0, 255}));
}

// A real label of the widget toolkit, drawn with its font: white text over the empty frame.
TEST_P(GpuRenderTest, AWidgetLabelDrawsItsText) {
    engine::GameObject* rootObject = engine::GameObject::Create("UI Root");
    rootObject->AddComponent<engine::WidgetRoot>();
    rootObject->AddComponent<engine::Panel>();
    engine::GameObject* labelObject = engine::GameObject::Create("Label", &rootObject->transform());
    auto* label = labelObject->AddComponent<engine::Label>();
    label->SetDimensions(800, 200);
    label->SetFontSize(120);
    label->SetColor(Color::white);
    label->SetText("HHHH");
    Draw();  // laid out in LateUpdate
    Draw();
    int white = 0;
    // A window of 200 by 60 pixels around the middle; the 200 white ones asked for below are under
    // 2 percent of its 12000, enough to prove glyphs without depending on the font's exact shapes.
    for (int y = Height / 2 - 30; y < Height / 2 + 30; ++y) {
        for (int x = Width / 2 - 100; x < Width / 2 + 100; ++x) {
            const Color32 pixel = Pixel(x, y);
            if (pixel.r > 200 && pixel.g > 200 && pixel.b > 200) ++white;
        }
    }
    EXPECT_GT(white, 200) << "the glyphs cover part of the label's area";
    EXPECT_TRUE(Near(Pixel(5, 5), Background)) << "nothing drawn outside it";
}

// While game time stands still the scene is drawn once and shown again from the kept image, with the
// interface that stood still baked over it: the frames are the pixels a full redraw gives, and a
// moved box or a changed quad shows in the next frame.
TEST_P(GpuRenderTest, APausedWorldIsDrawnOnceAndStillShowsWhatChanges) {
    struct Menu : engine::UiLayer {
        // Alpha 160 leaves 95 of 255 of what lies behind, which gives the dimmed values checked
        // below: red 255 becomes 95 and the background's blue 128 becomes 48.
        Color32 dim{0, 0, 0, 160}, button{255, 200, 0, 255};
        void DrawUi(engine::UiCanvas& canvas) override {
            canvas.DrawRect({0, 0, float(Width), float(Height)}, dim, nullptr, 0);
            canvas.DrawRect({10, 10, 60, 30}, button, nullptr, 1);
        }
    } menu;
    host->renderer().AddUiLayer(&menu);
    engine::MeshRenderer* box = Box(Vector3::zero, {2, 2, 2}, Paint(Material::Shader::Unlit, Color::red));
    auto frame = [&] {
        std::vector<Color32> pixels(size_t(Width) * Height);
        EXPECT_TRUE(host->renderer().ReadFrame(0, 0, Width, Height, pixels));
        return pixels;
    };
    Draw();
    const std::vector<Color32> running = frame();

    engine::Time::SetTimeScale(0);
    Draw();
    EXPECT_FALSE(host->renderer().lastFrame().sceneUnchanged) << "the first paused frame draws";
    Draw();
    Draw();
    EXPECT_TRUE(host->renderer().lastFrame().sceneUnchanged);
    EXPECT_EQ(frame(), running) << "the kept scene and the baked menu give the pixels of a full redraw";
    EXPECT_TRUE(Near(Pixel(160, 120), {95, 0, 0, 255}, 4)) << "the box, dimmed";

    // The box is 2 wide, so at x = 3 it spans 2 to 4 and uncovers the middle.
    box->transform().SetPosition({3, 0, 0});
    Draw();
    EXPECT_FALSE(host->renderer().lastFrame().sceneUnchanged);
    EXPECT_TRUE(Near(Pixel(160, 120), {0, 0, 48, 255}, 4)) << "the box has left the middle";
    menu.button = {0, 200, 255, 255};
    // Only the interface has changed since the last frame, not the world, so this catches a stale
    // baked menu.
    Draw();
    EXPECT_TRUE(Near(Pixel(40, 25), {0, 200, 255, 255})) << "the changed button";
    Draw();
    EXPECT_TRUE(host->renderer().lastFrame().sceneUnchanged);
    EXPECT_TRUE(Near(Pixel(40, 25), {0, 200, 255, 255})) << "the changed button, now baked";
    // The time scale is global; left at 0 it could pause the world for whatever runs next in this
    // process.
    engine::Time::SetTimeScale(1);
    host->renderer().RemoveUiLayer(&menu);
}

// A model of turned, scaled and moved parts in two materials, lit by the sun and a lamp with a shiny
// surface: drawn as one combined model it looks exactly as its parts drawn one by one.
TEST_P(GpuRenderTest, ACombinedModelDrawsTheSamePixelsAsItsParts) {
    engine::GameObject* sunObject = engine::GameObject::Create("Sun");
    sunObject->AddComponent<engine::Light>()->type = engine::Light::Type::Directional;
    sunObject->transform().SetRotation(engine::Quaternion::Euler(40, 30, 0));
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    lamp->transform().SetPosition({2, 1, -4});
    lamp->AddComponent<engine::Light>()->range = 20;
    engine::GameObject* model = engine::GameObject::Create("Model");
    model->transform().SetRotation(engine::Quaternion::Euler(10, 25, 0));
    auto red = Paint(Material::Shader::Lit, Color(0.8f, 0.1f, 0.1f, 1));
    red->smoothness = 0.7f;
    auto blue = Paint(Material::Shader::Lit, Color(0.1f, 0.2f, 0.9f, 1));
    blue->metallic = 0.6f;
    blue->smoothness = 0.4f;
    const auto grey = Paint(Material::Shader::Lit, Color(0.5f, 0.5f, 0.55f, 1));
    // Each part becomes the parent of the next, so turns and uneven scales pile up: the local
    // turns down to the last part add up to 0 + 15 + 30 + 45 = 90 degrees. The combined mesh has
    // to reproduce those nested transforms.
    engine::Transform* parent = &model->transform();
    for (int i = 0; i < 4; ++i) {
        engine::MeshRenderer* part =
            Box({0, 0, 0}, {2.0f - 0.4f * i, 0.6f, 1}, i % 2 ? grey : (i == 2 ? blue : red));
        part->transform().SetParent(parent, false);
        part->transform().SetLocalPosition({0.3f * i, 0.7f, 0.1f * i});
        part->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 15.0f * i));
        part->transform().SetLocalScale({1, 1 + 0.2f * i, 1});
        parent = &part->transform();
    }
    Draw();
    std::vector<Color32> separate(size_t(Width) * Height), combined(separate.size());
    ASSERT_TRUE(host->renderer().ReadFrame(0, 0, Width, Height, separate));
    // The four parts have four different meshes, so the two grey ones cannot share a draw although
    // they share the material.
    EXPECT_EQ(host->renderer().lastFrameStats().drawCalls, 4);

    model->AddComponent<engine::CombinedMeshRenderer>();
    Draw();
    ASSERT_TRUE(host->renderer().ReadFrame(0, 0, Width, Height, combined));
    EXPECT_EQ(host->renderer().lastFrameStats().drawCalls, 2)
        << "the glossy red and blue in one, the matte grey";
    int different = 0;
    for (size_t i = 0; i < separate.size(); ++i) different += separate[i] == combined[i] ? 0 : 1;
    EXPECT_EQ(different, 0);
    // Guards against two empty frames passing as equal: more than 320 * 240 / 50 = 1536 pixels
    // must differ from the background.
    EXPECT_GT(std::count_if(combined.begin(), combined.end(), [](Color32 c) { return !Near(c, Background); }),
              Width * Height / 50)
        << "the model is in view";
}

INSTANTIATE_TEST_SUITE_P(Hosts, GpuRenderTest, ::testing::Values(HostKind::Window, HostKind::Offscreen),
                         [](const auto& info) {
                             // The text becomes the last part of the test's name. GoogleTest
                             // accepts just letters, digits and underscores here, and the names
                             // must differ from each other.
                             return info.param == HostKind::Window ? "Window" : "Offscreen";
                         });

}  // namespace
}  // namespace render_test
