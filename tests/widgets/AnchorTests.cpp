/*
 * Checks the rectangles that layout gives widgets: the scaling of the screen to a design area,
 * anchors resolved against a target, pivots and inherited alpha. An anchor test builds its own
 * WidgetScene, sets anchors, then either runs Frame so that layout resolves them or calls
 * ResetAndUpdateAnchors for an immediate result. The expected numbers rely on a root of 1280 x 720
 * units with its origin in the middle, so its edges lie at -640, 640, -360 and 360. Anchor sides
 * are given in the order left, bottom, right, top, each as a fraction across the target plus an
 * offset in units.
 */
#include <gtest/gtest.h>

#include "WidgetScene.h"

namespace widgets_test {
namespace {

using engine::Vector3;
using engine::Widget;

TEST(RootScaling, DesignAreaFitsScreensOfEveryShape) {
    WidgetScene scene;
    struct Case {
        int width, height;
        int activeHeight;
    };
    // Wider than 16:9 keeps 720 units of height; narrower keeps 1280 of width.
    for (const Case& c :
         {Case{1280, 720, 720}, Case{2340, 1080, 720}, Case{1024, 768, 960}, Case{640, 360, 720}}) {
        engine::Screen::SetSize(c.width, c.height);
        EXPECT_EQ(scene.root->activeHeight(), c.activeHeight) << c.width << "x" << c.height;
        // The adjustment is units per pixel: at 1024 x 768 the width is held at 1280, so the
        // height becomes 1280 * 768 / 1024 = 960 units and each pixel covers 960 / 768 = 1.25
        // units.
        EXPECT_FLOAT_EQ(scene.root->pixelSizeAdjustment(), static_cast<float>(c.activeHeight) / c.height);
        EXPECT_GE(scene.root->activeSize().x, 1280 - 0.5f);
    }
}

TEST(RootScaling, ScreenAndWorldPointsRoundTrip) {
    WidgetScene scene;
    engine::Screen::SetSize(1920, 1080);
    // The points take in the origin corner, the exact centre and a pixel near the far edge, so a
    // wrong offset or scale in either direction shows up in at least one of them.
    for (engine::Vector2 pixel :
         {engine::Vector2{0, 0}, engine::Vector2{960, 540}, engine::Vector2{1919, 3}}) {
        const engine::Vector2 back = scene.root->WorldToScreen(scene.root->ScreenToWorld(pixel));
        EXPECT_NEAR(back.x, pixel.x, 1e-3);
        EXPECT_NEAR(back.y, pixel.y, 1e-3);
    }
}

TEST(Anchors, SidesAnchoredToTheRootFollowAScreenResize) {
    WidgetScene scene;
    // A bar along the top: full width less 10 units each side, 60 units tall.
    Widget* bar = scene.Add("Top bar", 100, 100);
    // Each pair is a fraction and an offset. Bottom and top both use fraction 1, the root's top
    // edge at 360, so they land at 290 and 350: 60 units tall with the centre at 320.
    bar->SetAnchor(&scene.rootObject->transform(), 0, 10, 1, -70, 1, -10, 1, -10);
    scene.Frame();
    EXPECT_EQ(bar->width(), 1260);
    EXPECT_EQ(bar->height(), 60);
    EXPECT_FLOAT_EQ(bar->transform().localPosition().y, 360 - 40);

    engine::Screen::SetSize(2340, 1080);  // 19.5:9: the root grows to 1560 units wide
    scene.Frame();
    // 720 * 2340 / 1080 gives 1560 units, less the two margins of 10. The height stays at 60
    // because both vertical sides hang from the same edge.
    EXPECT_EQ(bar->width(), 1540);
    EXPECT_EQ(bar->height(), 60);
}

TEST(Anchors, RelativeRightAnchorFillsAFractionOfABar) {
    WidgetScene scene;
    Widget* bar = scene.Add("Fuel bar", 400, 20, {100, 0, 0});
    Widget* fill = scene.Add("Fill", 10, 10, {}, &bar->transform());
    // This overload takes offsets alone, so the fill first covers the bar exactly; the loop then
    // moves just the right side.
    fill->SetAnchor(&bar->transform(), 0, 0, 0, 0);
    struct Case {
        float fraction;
        int absolute;
        int width;
    };
    // The width is fraction * 400 + offset: 0.25 * 400 - 5 = 95. The last case works out at -5 and
    // is held at the minimum of 2.
    for (const Case& c : {Case{1, 0, 400}, Case{0.5f, 0, 200}, Case{0.25f, -5, 95}, Case{0, -5, 2}}) {
        fill->rightAnchor.Set(c.fraction, c.absolute);
        fill->ResetAndUpdateAnchors();
        EXPECT_EQ(fill->width(), c.width) << c.fraction;
        // An empty bar keeps the minimum width of 2 units; any other fill starts at the bar's left edge
        // (within the half unit that rounding the centre of an odd width gives).
        if (c.width > 2) {
            EXPECT_NEAR(bar->transform().InverseTransformPoint(fill->worldCorners()[0]).x, -200, 0.5);
        }
    }
}

TEST(Anchors, AWidgetFollowsItsTargetAndARetargetedAnchor) {
    WidgetScene scene;
    Widget* first = scene.Add("First", 100, 50, {-200, 0, 0});
    Widget* second = scene.Add("Second", 100, 50, {300, 0, 0});
    Widget* follower = scene.Add("Follower", 80, 50);
    // Keep the follower 10 units right of its target's right edge, same height band.
    follower->leftAnchor.Set(&first->transform(), 1, 10);
    // Both sides measure from the target's right edge, at -200 + 50 = -150. They land at -140 and
    // -60, which keeps the width at 80 and puts the centre at -100.
    follower->rightAnchor.Set(&first->transform(), 1, 90);
    scene.Frame();
    EXPECT_FLOAT_EQ(follower->transform().localPosition().x, -200 + 50 + 10 + 40);

    first->transform().SetLocalPosition({-100, 0, 0});
    scene.Frame();
    EXPECT_FLOAT_EQ(follower->transform().localPosition().x, -100 + 50 + 10 + 40);

    // Changing the target is picked up at the next layout, even without ResetAnchors.
    follower->leftAnchor.target = &second->transform();
    follower->rightAnchor.target = &second->transform();
    scene.Frame();
    EXPECT_FLOAT_EQ(follower->transform().localPosition().x, 300 + 50 + 10 + 40);
    EXPECT_EQ(follower->width(), 80);
}

TEST(Anchors, ChainsResolveTargetsFirstWithinOneLayout) {
    WidgetScene scene;
    // Created in reverse order of dependency: c -> b -> root.
    Widget* c = scene.Add("C", 10, 10);
    Widget* b = scene.Add("B", 10, 10);
    // C is anchored to B before B has anchors of its own. If layout took the widgets in creation
    // order, C would be sized from B's old 10 x 10 rectangle and be one frame late.
    c->SetAnchor(&b->transform(), 5, 5, -5, -5);
    b->SetAnchor(&scene.rootObject->transform(), 100, 100, -100, -100);
    scene.Frame();
    EXPECT_EQ(b->width(), 1080);
    EXPECT_EQ(c->width(), 1070);
    // B is 720 - 200 = 520 units high, and C loses another 5 at each end.
    EXPECT_EQ(c->height(), 510);
}

TEST(Anchors, OnEnableModeResolvesOnceThenOnlyOnRequest) {
    WidgetScene scene;
    Widget* target = scene.Add("Target", 200, 100);
    Widget* widget = scene.Add("Once", 10, 10);
    // The mode is set before the anchors and before the first frame, so that frame does the single
    // resolve this test counts on.
    widget->updateAnchors = engine::WidgetRect::AnchorUpdate::OnEnable;
    widget->SetAnchor(&target->transform(), 0, 0, 0, 0);
    scene.Frame();
    EXPECT_EQ(widget->width(), 200);
    target->SetWidth(300);
    scene.Frame();
    EXPECT_EQ(widget->width(), 200);
    // No frame runs between this call and the check, so the request itself has to resolve the
    // anchors.
    widget->ResetAndUpdateAnchors();
    EXPECT_EQ(widget->width(), 300);
}

TEST(Anchors, DestroyedTargetLeavesTheWidgetWhereItWas) {
    WidgetScene scene;
    Widget* target = scene.Add("Target", 200, 100);
    Widget* widget = scene.Add("Child", 10, 10);
    widget->SetAnchor(&target->transform(), 0, 0, 0, 0);
    scene.Frame();
    engine::Destroy(&target->gameObject());
    // Two frames run after the destruction, so layout also has to cope with a target that was
    // already gone when the frame began.
    scene.Frame();
    scene.Frame();
    EXPECT_EQ(widget->width(), 200);
}

TEST(Anchors, PanelAnchoredWithMarginsNarrowsWhatIsAnchoredToIt) {
    WidgetScene scene;
    engine::GameObject* notch = engine::GameObject::Create("Notch panel", &scene.rootObject->transform());
    auto* panel = notch->AddComponent<engine::Panel>();
    // The sides sit at 10% and 90% of 1280 units, 128 in from each end, which leaves a view 1024
    // wide and the full 720 high.
    panel->SetAnchor(&scene.rootObject->transform(), 0.1f, 0, 0, 0, 0.9f, 0, 1, 0);
    Widget* content = scene.Add("Content", 10, 10, {}, &notch->transform());
    content->SetAnchor(&notch->transform(), 0, 0, 0, 0);
    scene.Frame();
    EXPECT_FLOAT_EQ(panel->GetViewSize().x, 1024);
    EXPECT_FLOAT_EQ(panel->GetViewSize().y, 720);
    EXPECT_EQ(content->width(), 1024);
    EXPECT_NEAR(content->worldCorners()[0].x, scene.root->ScreenToWorld({128, 0}).x, 1e-5);
}

TEST(Anchors, BroadcastReinitialisesEveryWidget) {
    WidgetScene scene;
    Widget* target = scene.Add("Target", 200, 100);
    Widget* widget = scene.Add("Once", 10, 10);
    widget->updateAnchors = engine::WidgetRect::AnchorUpdate::OnEnable;
    widget->SetAnchor(&target->transform(), 0, 0, 0, 0);
    scene.Frame();
    target->SetWidth(320);
    // The target's new width alone would not reach a widget in OnEnable mode, as the earlier test
    // shows; the broadcast makes it resolve again by the next frame. The panel check makes sure
    // the widget is still attached afterwards.
    scene.root->BroadcastReinitialise();
    scene.Frame();
    EXPECT_EQ(widget->width(), 320);
    EXPECT_EQ(widget->panel(), scene.panel);
}

TEST(Widgets, PivotsPlaceTheRectangleAroundThePosition) {
    WidgetScene scene;
    Widget* widget = scene.Add("Pivoted", 100, 40, {10, 20, 0});
    struct Case {
        Widget::Pivot pivot;
        float left, bottom;
    };
    // The position stays at (10, 20) while the rectangle moves around it. For TopLeft the left
    // edge is 10 and the bottom is 20 - 40 = -20; for BottomRight they are 10 - 100 = -90 and 20.
    for (const Case& c : {Case{Widget::Pivot::TopLeft, 10, -20}, Case{Widget::Pivot::Center, -40, 0},
                          Case{Widget::Pivot::BottomRight, -90, 20}, Case{Widget::Pivot::Right, -90, 0}}) {
        widget->SetPivot(c.pivot);
        const auto corners = widget->localCorners();
        // Local corners are relative to the widget's position, so adding 10 and 20 brings them
        // into the parent's space. Corner 0 is bottom-left and corner 2 is top-right.
        EXPECT_FLOAT_EQ(corners[0].x + 10, c.left);
        EXPECT_FLOAT_EQ(corners[0].y + 20, c.bottom);
        EXPECT_FLOAT_EQ(corners[2].x - corners[0].x, 100);
    }
}

TEST(Widgets, AlphaMultipliesDownTheHierarchy) {
    WidgetScene scene;
    Widget* container = scene.Add("Container", 100, 100);
    auto* child = scene.Add<engine::Sprite>("Child", 50, 50, {}, &container->transform());
    child->SetAlpha(0.5f);
    container->SetAlpha(0.5f);
    scene.panel->SetAlpha(0.8f);
    // 0.5 * 0.5 * 0.8 = 0.2: the child's own alpha, its container's and the panel's. No frame runs
    // first, so the value must follow the setters directly.
    EXPECT_FLOAT_EQ(child->finalAlpha(), 0.2f);
}

}  // namespace
}  // namespace widgets_test
