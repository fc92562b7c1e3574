// Camera geometry: projections between the world and the screen.
#include "RenderFixture.h"

namespace render_test {
namespace {

using engine::Vector3;

// Checks the camera's mapping between world and screen, and which camera counts as the main one.
// Each test places a camera through the fixture and asks it for projections directly, without
// calling for a frame. The expected numbers rest on a 1280 by 720 screen, with screen y growing
// upwards and screen z holding the distance along the view.
class CameraTest : public RenderFixture {};

TEST_F(CameraTest, TheViewCentreIsTheScreenCentreAndPointsRoundTrip) {
    engine::Camera* camera = MakeCamera({5, 2, -10}, {0, -0.2f, 1});
    const Vector3 ahead = camera->transform().position() + camera->transform().forward() * 30;
    const Vector3 centre = camera->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 640, 1e-2);
    EXPECT_NEAR(centre.y, 360, 1e-2);
    EXPECT_NEAR(centre.z, 30, 1e-3);
    for (const Vector3 point : {Vector3{0, 0, 0}, Vector3{20, 5, 40}, Vector3{-3, 9, 2}}) {
        const Vector3 screen = camera->WorldToScreenPoint(point);
        const Vector3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR((back - point).magnitude(), 0, 1e-2) << screen.x << ", " << screen.y;
    }
}

TEST_F(CameraTest, ScreenRightIsWorldRightAndRaysLeaveThroughThePixel) {
    engine::Camera* camera = MakeCamera(Vector3::zero);
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, 640);
    EXPECT_GT(camera->WorldToScreenPoint({0, 1, 10}).y, 360);
    const engine::Ray ray = camera->ScreenPointToRay({640, 360, 0});
    EXPECT_NEAR(Vector3::Dot(ray.direction, Vector3::forward), 1, 1e-5);
    // Rays start on the near plane, not at the eye: the camera stands at the origin looking along
    // z, so the ray origin's z equals the near clip distance.
    EXPECT_NEAR(ray.origin.z, camera->nearClipPlane, 1e-4);
}

TEST_F(CameraTest, TheViewportRectAndOrthographicSizeShapeTheProjection) {
    engine::Camera* camera = MakeCamera(Vector3::zero);
    camera->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(camera->pixelRect(), engine::Rect(640, 0, 640, 720));
    EXPECT_NEAR(camera->aspect(), 640.0f / 720, 1e-6);
    camera->orthographic = true;
    camera->orthographicSize = 10;
    // The orthographic size is half the view's height, so y = 10 lands on the top edge, 720,
    // whatever the depth.
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 10, 50}).y, 720, 1e-2);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(engine::Camera::main(), nullptr);
    engine::Camera* other = MakeCamera(Vector3::zero);
    engine::Camera* main = MakeCamera(Vector3::zero);
    main->gameObject().tag = "MainCamera";
    EXPECT_EQ(engine::Camera::main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    (void)other;
}

}  // namespace
}  // namespace render_test
