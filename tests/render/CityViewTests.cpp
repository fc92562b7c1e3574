// The city seen from the saddle, in a real window: TOWNSCAPE built as the scene builds it, a camera
// behind the spawn point at riding height, and the frame read back. The road network says where the
// paint must be; the sky must not look like the ground; the sun's shadow map must darken the road
// beside the bike at medium and high and leave it alone at low.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "XvfbDisplay.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/WindowHost.h"
#include "world/CityAtmosphere.h"
#include "world/CityMapLoader.h"
#include "world/CityWorldBuilder.h"
#include "world/WorldLayers.h"

namespace render_test {
namespace {

using engine::Color32;
using engine::Vector3;
using Level = engine::RenderQuality::Level;

constexpr int Width = 640, Height = 360;

Vector3 V(const CityMap::Vec3& v) {
    return {v.x, v.y, v.z};
}

bool IsPaint(Color32 c) {
    const bool white = c.r > 150 && c.g > 150 && c.b > 140 && std::abs(int(c.r) - int(c.b)) < 40;
    const bool yellow = c.r > 140 && c.g > 100 && int(c.r) - int(c.b) > 60;
    return white || yellow;
}
int Brightness(Color32 c) {
    return int(c.r) + c.g + c.b;
}

class CityViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::Log::SetQuiet(true); }
    static void TearDownTestSuite() { engine::Log::SetQuiet(false); }

    void SetUp() override {
        engine::Screen::ResetForTests();
        engine::Application::ResetForTests();
        engine::Layers::ResetToDefaults();
        engine::RenderSettings::ResetForTests();
        std::string error;
        ASSERT_TRUE(EnsureDisplay(&error)) << error;
        runtime = std::make_unique<engine::Runtime>();
        physics = std::make_unique<engine::PhysicsWorld>();
        host = OpenTestWindow(*runtime, Width, Height, &error);
        ASSERT_TRUE(host) << error;
        ASSERT_TRUE(CityMapLoader::Load(0, city, error)) << error;

        root = engine::GameObject::Create("Map_Townscape");
        CityWorldBuilder::Build(city, root->transform(),
                                engine::GameObject::Create("Frozen Props", &root->transform())->transform(),
                                WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json"),
                                {.buildNavMesh = false});
        atmosphere = root->GetComponent<CityAtmosphere>();
        ASSERT_TRUE(atmosphere && atmosphere->sun);

        const float yaw = city.spawn.yaw * engine::Mathf::Deg2Rad;
        forward = {std::sin(yaw), 0, std::cos(yaw)};
        right = {forward.z, 0, -forward.x};
        spawn = V(city.spawn.position);
        spawn.y = city.groundY;
        engine::GameObject* eye = engine::GameObject::Create("Main Camera");
        eye->tag = "MainCamera";
        camera = eye->AddComponent<engine::Camera>();
        camera->farClipPlane = 900;
    }
    void TearDown() override {
        engine::RenderQuality::Set(Level::High);
        engine::Time::SetTimeScale(1);
        host.reset();
        physics.reset();
        runtime.reset();
    }

    void LookFrom(Vector3 eye, Vector3 at) {
        camera->transform().SetPosition(eye);
        camera->transform().SetRotation(engine::Quaternion::LookRotation(at - eye));
    }
    void Draw(Level level) {
        engine::RenderQuality::Set(level);
        runtime->Frame(1.0f / 30);
    }
    // The pixel where a world point lands; false when it is off the frame.
    bool PixelAt(Vector3 world, Color32& out) {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        const int x = int(std::lround(screen.x)), y = int(std::lround(screen.y));
        if (screen.z <= 0 || x < 0 || y < 0 || x >= Width || y >= Height) return false;
        std::vector<Color32> one(1);
        if (!host->renderer().ReadFrame(x, y, 1, 1, one)) return false;
        out = one[0];
        return true;
    }
    // Of the points from..to every metre along the line `offset` to the right of the spawn lane,
    // the share that shows paint within a few pixels.
    float PaintAlong(float offset, float from, float to) {
        int seen = 0, painted = 0;
        for (float t = from; t <= to; t += 1) {
            const Vector3 point = spawn + forward * t + right * offset;
            const Vector3 screen = camera->WorldToScreenPoint(point);
            const int x = int(std::lround(screen.x)) - 2, y = int(std::lround(screen.y)) - 2;
            if (screen.z <= 0 || x < 0 || y < 0 || x + 5 > Width || y + 5 > Height) continue;
            std::vector<Color32> patch(25);
            if (!host->renderer().ReadFrame(x, y, 5, 5, patch)) continue;
            ++seen;
            for (const Color32& c : patch) {
                if (IsPaint(c)) {
                    ++painted;
                    break;
                }
            }
        }
        return seen > 0 ? float(painted) / float(seen) : -1;
    }
    std::vector<Color32> WholeFrame() {
        std::vector<Color32> pixels(size_t(Width) * Height);
        EXPECT_TRUE(host->renderer().ReadFrame(0, 0, Width, Height, pixels));
        return pixels;
    }
    // How far right of the spawn lane the nearest lane to its left runs (a negative number).
    float LeftNeighbourOffset() {
        float best = -1e9f;
        for (const CityMap::Road& road : city.roads) {
            for (const CityMap::Lane& lane : road.lanes) {
                if (lane.controlCount != 0) continue;
                const Vector3 a = V(lane.start), b = V(lane.end);
                const Vector3 along = (b - a).normalized();
                if (std::fabs(Vector3::Dot(along, forward)) < 0.999f) continue;
                // Only lanes level with the spawn point, beside it.
                const float ahead = Vector3::Dot(spawn - a, along);
                if (ahead < 0 || ahead > (b - a).magnitude()) continue;
                const float across = Vector3::Dot(Vector3{a.x, 0, a.z} - Vector3{spawn.x, 0, spawn.z}, right);
                if (across < -0.5f && across > best) best = across;
            }
        }
        return best;
    }

    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::WindowHost> host;
    CityMap city;
    engine::GameObject* root = nullptr;
    CityAtmosphere* atmosphere = nullptr;
    engine::Camera* camera = nullptr;
    Vector3 spawn, forward, right;
};

TEST_F(CityViewTest, LaneLinesArePaintedWhereTheNetworkPutsThemAndTheSkyIsNotTheGround) {
    LookFrom(spawn - forward * 4.5f + Vector3{0, 2.1f, 0}, spawn + forward * 10 + Vector3{0, 0.9f, 0});
    Draw(Level::Low);

    const float neighbour = LeftNeighbourOffset();
    ASSERT_GT(neighbour, -8) << "the spawn lane has a lane beside it";
    // Between the two lanes: a dashed divider or the centre line; in the middle of the lane: nothing.
    EXPECT_GT(PaintAlong(neighbour * 0.5f, 4, 40), 0.25f) << "the line between the lanes";
    EXPECT_LT(PaintAlong(0, 4, 40), 0.1f) << "the middle of the lane";

    Color32 sky{}, road{};
    ASSERT_TRUE(PixelAt(spawn + forward * 400 + Vector3{0, 80, 0}, sky));
    ASSERT_TRUE(PixelAt(spawn + forward * 3, road));
    EXPECT_GT(sky.b, sky.r) << "the sky is blue";
    EXPECT_GT(Brightness(sky), Brightness(road) + 150) << "and much lighter than the asphalt";
}

TEST_F(CityViewTest, TheBikesShadowDarkensTheRoadBesideItOnMediumAndHighOnly) {
    // A bike-sized block on the spawn lane, and a high sun from behind on the left, so the block's
    // shadow falls just ahead and to the right of it and the buildings' shadows stay off the lane.
    engine::GameObject* bike = engine::GameObject::Create("Bike");
    bike->transform().SetPosition(spawn + Vector3{0, 0.6f, 0});
    bike->transform().SetRotation(engine::Quaternion::LookRotation(forward));
    auto* body = bike->AddComponent<engine::MeshRenderer>();
    body->SetMesh(engine::ProceduralMesh::Box({0.3f, 1.2f, 2.0f}));
    body->SetSharedMaterial(std::make_shared<engine::Material>());
    const float pitch = 70 * engine::Mathf::Deg2Rad;
    atmosphere->sun->transform().SetRotation(engine::Quaternion::LookRotation(
        (right + forward).normalized() * std::cos(pitch) + Vector3::down * std::sin(pitch)));
    LookFrom(spawn - forward * 5 + Vector3{0, 3, 0}, spawn);

    const Vector3 shadowSide = spawn + right * 0.3f + forward * 0.6f,
                  sunSide = spawn - right * 0.3f + forward * 0.6f;
    for (Level level : {Level::Low, Level::Medium, Level::High}) {
        SCOPED_TRACE(engine::RenderQuality::Name(level));
        Draw(level);
        Color32 shaded{}, lit{};
        ASSERT_TRUE(PixelAt(shadowSide, shaded));
        ASSERT_TRUE(PixelAt(sunSide, lit));
        if (level == Level::Low) {
            EXPECT_GT(Brightness(shaded), Brightness(lit) * 9 / 10) << "no shadows at low";
        } else {
            EXPECT_LT(Brightness(shaded), Brightness(lit) * 3 / 4) << "the shadow darkens the road";
        }
    }
}

// The city's chunked renderers (a few draws per material) against a renderer per surface and chunk
// (about 150 draws): the riding view, a view across the world's edge (the chunks' copies) and one from
// high above, at every quality level, pixel for pixel. From above, a few far surfaces fall on the same
// depth value as others; which of two such faces wins depends on which is drawn last, an order that
// neither way of drawing fixes (it went by the materials' addresses before), so a handful may differ.
TEST_F(CityViewTest, MergedChunkRenderersDrawTheSamePixelsAsARendererPerSurface) {
    engine::GameObject* perSurface = engine::GameObject::Create("Map_Townscape per surface");
    const CityWorldBuilder::Result unmerged = CityWorldBuilder::Build(
        city, perSurface->transform(),
        engine::GameObject::Create("Frozen Props", &perSurface->transform())->transform(),
        WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json"),
        {.buildNavMesh = false, .mergeChunkRenderers = false});
    ASSERT_EQ(unmerged.chunkedRenderers, 0);
    ASSERT_GT(unmerged.renderers, 300);

    engine::Time::SetTimeScale(0);  // the clouds and the water hold still between the two frames
    const float edge = city.size * 0.5f;
    struct View {
        Vector3 eye, at;
        int differing;  // pixels allowed to differ
    };
    const View views[] = {
        {spawn - forward * 4.5f + Vector3{0, 2.1f, 0}, spawn + forward * 10 + Vector3{0, 0.9f, 0}, 0},
        {Vector3{edge - 60, 6, spawn.z}, Vector3{edge + 200, 0, spawn.z + 40}, 0},
        {spawn + Vector3{0, 180, -120}, spawn + forward * 200, 8}};
    for (const auto& [eye, at, allowed] : views) {
        LookFrom(eye, at);
        for (Level level : {Level::Low, Level::Medium, Level::High}) {
            SCOPED_TRACE(std::string(engine::RenderQuality::Name(level)) + " from " + std::to_string(eye.x) +
                         ", " + std::to_string(eye.y) + ", " + std::to_string(eye.z));
            // Hidden both, then one shown: its daylight is set as it is shown.
            perSurface->SetActive(false);
            root->SetActive(false);
            root->SetActive(true);
            Draw(level);
            const int draws = host->renderer().lastFrameStats().drawCalls;
            const std::vector<Color32> merged = WholeFrame();
            root->SetActive(false);
            perSurface->SetActive(true);
            Draw(level);
            EXPECT_LT(draws * 4, host->renderer().lastFrameStats().drawCalls) << "far fewer draws";
            const std::vector<Color32> separate = WholeFrame();
            int different = 0;
            for (size_t i = 0; i < merged.size(); ++i) {
                if (merged[i].r != separate[i].r || merged[i].g != separate[i].g ||
                    merged[i].b != separate[i].b)
                    ++different;
            }
            EXPECT_LE(different, allowed);
        }
    }
}

}  // namespace
}  // namespace render_test
