/*
 * Checks what widgets turn into when drawn: first the atlas that sprites take their images from,
 * then the vertices and draw calls that a panel gathers, and at the end the quads that reach the
 * renderer. A draw list test adds widgets, runs Frame to rebuild the panel's list, and compares
 * calls, textures and vertices. Each plain sprite gives one quad of four vertices, starting at its
 * bottom-left corner with the top-right one third, in screen pixels. The expected positions assume
 * a 1280 x 720 screen, where one unit is one pixel and the centre is (640, 360).
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderSystem.h"

#include "WidgetScene.h"

namespace widgets_test {
namespace {

using engine::Sprite;

TEST(InterfaceAtlas, HasEverySpriteTheScreensName) {
    const engine::SpriteAtlas& atlas = engine::SpriteAtlas::Interface();
    for (const char* name :
         {"Btn_Good_s", "Btn_Good_n",   "WhiteSquare", "Checkbox_on", "Checkbox_off", "Gas Station",
          "Motorbike",  "paint-bucket", "wheel",       "light",       "Credit",       "Star",
          "Star_Empty", "Trophy",       "StuntJump",   "Arrow_Left",  "Arrow_Right",  "Arrow_Up",
          "Arrow_Down", "Pause",        "Camera",      "Flip",        "Garage",       "Wrench"}) {
        const engine::SpriteAtlas::SpriteData* sprite = atlas.GetSprite(name);
        // This has to be an ASSERT, since the loops below dereference the pointer; a missing name
        // ends the test here.
        ASSERT_NE(sprite, nullptr) << name;
        // Something was painted: at least one opaque texel inside the sprite.
        bool painted = false;
        for (int y = sprite->y; y < sprite->y + sprite->height && !painted; ++y) {
            for (int x = sprite->x; x < sprite->x + sprite->width && !painted; ++x) {
                painted = atlas.image().GetPixel(x, y).a > 200;
            }
        }
        EXPECT_TRUE(painted) << name;
    }
    // The nine-slice test further down needs this border: without one the sprite could not be cut
    // into cells.
    EXPECT_TRUE(atlas.GetSprite("Btn_Good_s")->hasBorder());
    EXPECT_EQ(atlas.GetSprite("no such sprite"), nullptr);
}

TEST(DrawLists, WidgetsSharingATextureBatchIntoOneCallInDepthOrder) {
    WidgetScene scene;
    auto* back = scene.Add<Sprite>("Back", 100, 100);
    back->SetSpriteName("WhiteSquare");
    back->SetDepth(1);
    auto* front = scene.Add<Sprite>("Front", 50, 50, {200, 0, 0});
    front->SetSpriteName("Star");
    front->SetDepth(3);
    auto* text = scene.Add<engine::Label>("Text", 200, 40);
    text->SetText("Hi");
    text->SetDepth(2);
    scene.Frame();
    // Back (atlas), text (glyphs), front (atlas): the label splits the atlas quads into two calls.
    const engine::WidgetDrawList& list = scene.panel->drawList();
    ASSERT_EQ(list.calls.size(), 3u);
    EXPECT_EQ(list.calls[0].texture, &engine::SpriteAtlas::Interface().image());
    EXPECT_EQ(list.calls[1].texture, &engine::Font::Default().atlas());
    // The last call holds just the front sprite's quad. It uses the same texture as the first
    // call, but joining them would draw the star below the text.
    EXPECT_EQ(list.calls[2].vertexCount, 4u);

    text->SetDepth(5);  // both sprites now share one call
    scene.Frame();
    ASSERT_EQ(list.calls.size(), 2u);
    // Two quads of four vertices. The depths are now 1, 3 and 5, so no other texture comes between
    // the sprites.
    EXPECT_EQ(list.calls[0].vertexCount, 8u);
    // Screen pixels, origin bottom-left: the back sprite spans 590..690 by 310..410.
    EXPECT_FLOAT_EQ(list.vertices[0].position.x, 590);
    EXPECT_FLOAT_EQ(list.vertices[0].position.y, 310);
    EXPECT_FLOAT_EQ(list.vertices[2].position.x, 690);
}

TEST(DrawLists, NineSlicedSpritesKeepTheirCorners) {
    WidgetScene scene;
    auto* button = scene.Add<Sprite>("Button", 300, 80);
    button->SetSpriteName("Btn_Good_s");
    scene.Frame();
    const engine::WidgetDrawList& list = scene.panel->drawList();
    // The check has to be an ASSERT because the vertices are indexed below. A bordered sprite is
    // cut into three columns by three rows, each cell with its own four vertices.
    ASSERT_EQ(list.vertices.size(), 9u * 4u);
    // The bottom-left cell is 16 x 16 (the border) whatever the widget's size.
    EXPECT_FLOAT_EQ(list.vertices[2].position.x - list.vertices[0].position.x, 16);
    EXPECT_FLOAT_EQ(list.vertices[2].position.y - list.vertices[0].position.y, 16);
    button->SetType(Sprite::Type::Simple);
    scene.Frame();
    EXPECT_EQ(list.vertices.size(), 4u);
}

TEST(DrawLists, InvisibleAndClippedWidgetsAreLeftOut) {
    WidgetScene scene;
    scene.panel->clipping = engine::Panel::Clipping::Clip;
    // The region is a centre and a size in panel units: it reaches 200 units to each side of the
    // middle.
    scene.panel->baseClipRegion = {0, 0, 400, 400};
    auto* inside = scene.Add<Sprite>("Inside", 50, 50);
    inside->SetSpriteName("WhiteSquare");
    // Spans 475 to 525 units across, wholly past the clip edge at 200, so it is dropped and not
    // merely cut.
    auto* outside = scene.Add<Sprite>("Outside", 50, 50, {500, 0, 0});
    outside->SetSpriteName("WhiteSquare");
    scene.Frame();
    const engine::WidgetDrawList& list = scene.panel->drawList();
    ASSERT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.vertices.size(), 4u);
    EXPECT_TRUE(list.calls[0].clipped);
    const engine::Rect clip = list.calls[0].clipRect;
    // The clip rectangle is given by its bottom-left corner in pixels: 640 - 200 = 440 and 360 -
    // 200 = 160.
    EXPECT_NEAR(clip.x, 440, 1e-3);
    EXPECT_NEAR(clip.y, 160, 1e-3);
    EXPECT_NEAR(clip.width, 400, 1e-3);
    EXPECT_NEAR(clip.height, 400, 1e-3);
    // Being clipped away counts as invisible although the widget's own alpha was not touched.
    EXPECT_FALSE(outside->isVisible());

    inside->SetAlpha(0);
    scene.Frame();
    EXPECT_TRUE(list.calls.empty());
    inside->SetAlpha(1);
    scene.panel->SetAlpha(0.5f);
    scene.Frame();
    // The panel's alpha ends up in the vertex colour: 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(list.vertices[0].color.a, 128);
}

TEST(DrawLists, MovingAWidgetUpdatesItsQuadsAndTexturesDrawTheirImage) {
    WidgetScene scene;
    auto texture = std::make_shared<engine::Texture2D>(8, 4);
    auto* advert = scene.Add<engine::TextureWidget>("Advert", 10, 10);
    scene.Frame();
    EXPECT_TRUE(scene.panel->drawList().calls.empty());  // no image, nothing drawn
    advert->SetTexture(texture);
    // Takes the widget from 10 x 10 to the image's 8 x 4, so the left edge is at 640 - 4 = 636. At
    // the old size it would be 635.
    advert->MakePixelPerfect();
    scene.Frame();
    ASSERT_EQ(scene.panel->drawList().calls.size(), 1u);
    EXPECT_EQ(scene.panel->drawList().calls[0].texture, texture.get());
    EXPECT_FLOAT_EQ(scene.panel->drawList().vertices[0].position.x, 636);
    advert->transform().SetLocalPosition({100, 0, 0});
    scene.Frame();
    EXPECT_FLOAT_EQ(scene.panel->drawList().vertices[0].position.x, 736);
}

TEST(DrawLists, PanelsAreGatheredInDrawingOrderAcrossRoots) {
    WidgetScene scene;
    engine::GameObject* child = engine::GameObject::Create("Lower panel", &scene.rootObject->transform());
    auto* lower = child->AddComponent<engine::Panel>();
    // The panel is created after the scene's own and sits below it in the hierarchy, so just its
    // depth can bring it to the front of the gathered order.
    lower->SetDepth(-1);
    // Fetched before the frame because the overlay's panel is one of the three expected below; it
    // belongs to another root and comes last.
    engine::Overlay& overlay = engine::Overlay::Get();
    scene.Frame();
    std::vector<const engine::Panel*> panels;
    engine::WidgetRoot::GatherPanels(panels);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0], lower);
    EXPECT_EQ(panels[1], scene.panel);
    EXPECT_EQ(panels[2], overlay.GetComponent<engine::Panel>());
}

}  // namespace
}  // namespace widgets_test

namespace widgets_test {
namespace {

TEST(RenderLayer, RootsDrawThroughTheRenderersInterfaceCanvas) {
    WidgetScene scene;
    // Declared after the scene, so it is destroyed first, while the runtime it was given still
    // exists.
    engine::RenderSystem renderer(scene.runtime, std::make_unique<engine::NullRenderBackend>());
    scene.panel->clipping = engine::Panel::Clipping::Clip;
    scene.panel->baseClipRegion = {0, 0, 400, 400};
    auto* sprite = scene.Add<Sprite>("Star", 64, 64);
    sprite->SetSpriteName("Star");
    // The caption spans -100 to 100 across and -120 to -80 down, inside the clip region, so
    // neither widget is culled and the quad count holds.
    auto* caption = scene.Add<engine::Label>("Caption", 200, 40, {0, -100, 0});
    caption->SetText("OK");
    caption->SetDepth(1);
    scene.Frame();  // laid out (and attached) in LateUpdate, drawn in the render step
    scene.Frame();
    const engine::UiDrawList& ui = renderer.lastUi();
    ASSERT_EQ(ui.quads().size(), 3u);  // the star and two glyphs
    EXPECT_EQ(ui.quads()[0].texture, &engine::SpriteAtlas::Interface().image());
    EXPECT_EQ(ui.quads()[1].texture, &engine::Font::Default().atlas());
    // One run for each texture: the star's atlas, then both glyphs together from the font.
    EXPECT_EQ(ui.runs().size(), 2u);
    ASSERT_EQ(ui.clips().size(), 2u);
    EXPECT_NEAR(ui.clips()[0].width, 400, 1e-3);
    EXPECT_EQ(renderer.lastFrameStats().uiQuads, 3);
}

}  // namespace
}  // namespace widgets_test
