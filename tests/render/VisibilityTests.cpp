// Culling and visibility callbacks, the same headless as in a window.
#include <array>

#include "RenderFixture.h"
#include "platform/engine/Runtime.h"

namespace render_test {
namespace {

using engine::Vector3;

// Camera, box and probe helpers come from RenderFixture; this class only gives the suite its name.
class VisibilityTest : public RenderFixture {};

TEST_F(VisibilityTest, CallbacksFireOnceWhenARendererEntersAndLeavesTheView) {
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* box = MakeBox({0, 0, 10});
    // The second frame changes nothing, so a callback sent on each visible frame, and not just on
    // the change, would push the count to 2.
    Frame();
    Frame();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(ProbeOf(box).becameVisible, 1);
    EXPECT_EQ(ProbeOf(box).becameInvisible, 0);

    box->transform().SetPosition({0, 0, -10});  // behind the camera
    Frame();
    Frame();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ProbeOf(box).becameVisible, 1);
    EXPECT_EQ(ProbeOf(box).becameInvisible, 1);
}

TEST_F(VisibilityTest, ADisabledRendererBecomesInvisibleAndComesBackWhenEnabled) {
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* box = MakeBox({0, 0, 10});
    Frame();
    // Switching off the component still delivers the invisible callback, unlike deactivating the
    // whole object, which the last test covers.
    box->SetEnabled(false);
    Frame();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ProbeOf(box).becameInvisible, 1);
    box->SetEnabled(true);
    Frame();
    // One call from the first frame and one from coming back on.
    EXPECT_EQ(ProbeOf(box).becameVisible, 2);
}

// Switched-off renderers are not walked by the culler at all: one that moved while off (or whose
// object was deactivated) is culled where it is now once it is back.
TEST_F(VisibilityTest, ARendererBackOnIsCulledWhereItMovedWhileOff) {
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* disabled = MakeBox({0, 0, 10});
    engine::MeshRenderer* deactivated = MakeBox({0, 0, 12});
    Frame();
    disabled->SetEnabled(false);
    deactivated->gameObject().SetActive(false);
    // A frame with both switched off, so the moves below happen when neither is being walked.
    Frame();
    disabled->transform().SetPosition({0, 0, -10});  // behind the camera
    deactivated->transform().SetPosition({0, 0, -12});
    Frame();
    disabled->SetEnabled(true);
    deactivated->gameObject().SetActive(true);
    Frame();
    // Bounds kept from before the switch-off (z 10 and 12) would make both visible here.
    EXPECT_FALSE(disabled->isVisible());
    EXPECT_FALSE(deactivated->isVisible());
    // Once back on, ordinary moves have to be followed again.
    disabled->transform().SetPosition({0, 0, 10});
    deactivated->transform().SetPosition({0, 0, 12});
    Frame();
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_TRUE(deactivated->isVisible());
    // Once in the first frame and once on returning to z 10; being enabled behind the camera adds
    // nothing.
    EXPECT_EQ(ProbeOf(disabled).becameVisible, 2);
}

TEST_F(VisibilityTest, ARendererBuiltDisabledIsNeverVisible) {
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* box = MakeBox({0, 0, 10});
    // Disabled before the first frame runs, so there is no moment of visibility to report.
    box->SetEnabled(false);
    Frame();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ProbeOf(box).becameVisible, 0);
}

TEST_F(VisibilityTest, AnyEnabledCameraCountsAndEachChangeIsToldOncePerFrame) {
    engine::Camera* ahead = MakeCamera(Vector3::zero, Vector3::forward);
    engine::Camera* behind = MakeCamera(Vector3::zero, Vector3::back);
    engine::MeshRenderer* front = MakeBox({0, 0, 10});
    engine::MeshRenderer* back = MakeBox({0, 0, -10});
    engine::MeshRenderer* both = MakeBox({0, 0, 0});  // around both cameras
    Frame();
    EXPECT_TRUE(front->isVisible());
    EXPECT_TRUE(back->isVisible());
    // Both cameras see this box, yet it hears one call: visibility is the union over the cameras,
    // and only a change of that union is told.
    EXPECT_EQ(ProbeOf(both).becameVisible, 1);

    // The box at z -10 loses the only camera that saw it, while the middle one is still held
    // visible by the other camera.
    behind->SetEnabled(false);
    Frame();
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(both->isVisible());

    // Deactivating the camera's object takes it out just as disabling the component does; with no
    // camera left, the middle box finally gets its one invisible call.
    ahead->gameObject().SetActive(false);
    Frame();
    EXPECT_FALSE(front->isVisible());
    EXPECT_EQ(ProbeOf(both).becameInvisible, 1);
}

// Distances along the view: layer 8 is drawn to 100, layer 9 to beyond the far plane (so the far
// plane decides), layer 0 has no distance of its own (0 = the far plane of 1000).
TEST_F(VisibilityTest, PerLayerCullDistancesPullTheFarPlaneInForTheirLayer) {
    engine::Camera* camera = MakeCamera(Vector3::zero);
    // The braces zero the whole array, so layers not set below fall back to the far plane.
    std::array<float, 32> distances{};
    distances[8] = 100;
    distances[9] = 5000;
    ASSERT_TRUE(camera->SetLayerCullDistances(distances));
    struct Case {
        int layer;
        float z;
        bool visible;
    };
    // Layer 8 at 150 is hidden although the far plane is at 1000, because 150 is past its own 100.
    // Layer 9 at 1100 is within its 5000 but past 1000, so it is hidden too.
    const Case cases[] = {{8, 50, true},    {8, 150, false}, {9, 900, true},
                          {9, 1100, false}, {0, 900, true},  {0, 1100, false}};
    std::vector<engine::MeshRenderer*> boxes;
    // Boxes are pushed in case order, so the index links each box to its expectation below.
    for (const Case& c : cases) boxes.push_back(MakeBox({0, 0, c.z}, c.layer));
    Frame();
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isVisible(), cases[i].visible)
            << "layer " << cases[i].layer << " at " << cases[i].z;
}

TEST_F(VisibilityTest, LayerCullDistancesNeedAllThirtyTwoLayers) {
    engine::Camera* camera = MakeCamera(Vector3::zero);
    const float tooFew[31] = {};
    EXPECT_FALSE(camera->SetLayerCullDistances(tooFew));
    // Only layer 0 gets -5; the other 31 entries are zero. The call is accepted, and a negative
    // distance then reads back as the far plane, the same as 0.
    const float negative[32] = {-5};
    EXPECT_TRUE(camera->SetLayerCullDistances(negative));
    EXPECT_EQ(camera->CullDistance(0), camera->farClipPlane);
}

TEST_F(VisibilityTest, TheCullingMaskHidesLayersFromACamera) {
    engine::Camera* camera = MakeCamera(Vector3::zero);
    // Clears layer 5 and leaves the others on. Both boxes stand in view, so the mask alone
    // decides.
    camera->cullingMask = ~engine::LayerMask::Of(5);
    engine::MeshRenderer* hidden = MakeBox({0, 0, 10}, 5);
    engine::MeshRenderer* shown = MakeBox({1, 0, 10}, 6);
    Frame();
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(VisibilityTest, StaticRenderersAreCulledThroughTheGridExactlyLikeMovingOnes) {
    MakeCamera(Vector3::zero);
    std::vector<engine::MeshRenderer*> statics, movers;
    // A row from far left to far right, in and out of the view, at several distances.
    for (int x = -300; x <= 300; x += 30) {
        // 21 columns by 4 depths make 84 pairs. Depth -20 is behind the camera and 1200 is past
        // the far plane, so both must be culled at any x.
        for (float z : {-20.0f, 40.0f, 400.0f, 1200.0f}) {
            engine::MeshRenderer* fixed = MakeBox({float(x), 0, z});
            fixed->SetStatic(true);
            statics.push_back(fixed);
            // The twin stands at the same spot without the static flag and serves as the
            // reference.
            movers.push_back(MakeBox({float(x), 0, z}));
        }
    }
    Frame();
    int seen = 0;
    for (size_t i = 0; i < statics.size(); ++i) {
        EXPECT_EQ(statics[i]->isVisible(), movers[i]->isVisible()) << statics[i]->transform().position().x;
        seen += statics[i]->isVisible();
    }
    // Guards the comparison above: if every pair or no pair were visible, equal results would say
    // little about the grid.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, int(statics.size()));

    // Destroying a static renderer rebuilds the grid without touching it again.
    engine::Runtime::Current().DestroyImmediate(&statics[0]->gameObject());
    // No expectation follows: the check is that a frame still runs with the object gone.
    Frame();
}

TEST_F(VisibilityTest, DestroyingAnObjectInsideItsOwnCallbackIsSafe) {
    class SelfDestroyer : public engine::Component {
    public:
        // The object goes at once, while visibility callbacks are still being delivered.
        void OnBecameVisible() override { engine::Runtime::Current().DestroyImmediate(&gameObject()); }
    };
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* box = MakeBox({0, 0, 10});
    // The raw pointer must not be used after the first frame. The handle can be, as it tests false
    // once its object is destroyed.
    engine::Handle<engine::GameObject> object(&box->gameObject());
    object->AddComponent<SelfDestroyer>();
    // Another renderer turns visible in the same frame, so there is more to deliver than the one
    // that destroys itself.
    MakeBox({0, 0, 12});
    Frame();
    Frame();
    EXPECT_FALSE(object);
}

TEST_F(VisibilityTest, DeactivatedObjectsTurnInvisibleWithoutBeingCalled) {
    MakeCamera(Vector3::zero);
    engine::MeshRenderer* box = MakeBox({0, 0, 10});
    Frame();
    box->gameObject().SetActive(false);
    Frame();
    EXPECT_FALSE(box->isVisible());
    // The state changes but the callback stays silent; a disabled renderer would count 1 here.
    EXPECT_EQ(ProbeOf(box).becameInvisible, 0);
    box->gameObject().SetActive(true);
    Frame();
    // Returning is still told, so visible calls can outnumber invisible ones for the same object.
    EXPECT_EQ(ProbeOf(box).becameVisible, 2);
}

}  // namespace
}  // namespace render_test
