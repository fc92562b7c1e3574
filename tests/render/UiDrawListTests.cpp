// The interface draw list: order, layers, clipping and batching into runs.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/UiDrawList.h"

namespace render_test {
namespace {

using engine::Rect;
using engine::UiDrawList;

// A quad whose colour's red channel names it, so the draw order can be read back.
void Submit(engine::UiCanvas& canvas, uint8_t name, int order, const engine::Texture2D* texture = nullptr) {
    canvas.DrawRect({0, 0, 10, 10}, {name, 0, 0, 255}, texture, order);
}

std::vector<int> Names(const UiDrawList& list) {
    std::vector<int> names;
    // Reads the first corner, which is enough because Submit gives the whole quad one colour. The
    // list must be finished first for the names to come out in drawing order.
    for (const auto& quad : list.quads()) names.push_back(quad.corners[0].color.r);
    return names;
}

TEST(UiDrawListTest, QuadsDrawByOrderThenSubmissionAndLayerAfterLayer) {
    UiDrawList list;
    list.Reset({1280, 720});
    list.BeginLayer();
    Submit(list, 1, 5);
    Submit(list, 2, -3);
    Submit(list, 3, 5);
    Submit(list, 4, 0);
    list.BeginLayer();  // the overlay: above everything of the first layer, whatever its order
    Submit(list, 5, -100);
    list.Finish();
    // In the first layer -3 and 0 come before the two quads of order 5, which keep their
    // submission order, 1 then 3. Quad 5 has the lowest order of all and is still last, because it
    // is in the later layer.
    EXPECT_EQ(Names(list), (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST(UiDrawListTest, NeighboursWithTheSameTextureClipAndBlendShareARun) {
    engine::Texture2D atlas(4, 4), photo(4, 4);
    UiDrawList list;
    list.Reset({100, 100});
    Submit(list, 1, 0, &atlas);
    Submit(list, 2, 0, &atlas);
    list.PushClipRect({0, 0, 50, 50});
    // Same atlas and order as the quads before it, so the clip alone has to start a new run. The
    // runs are then {1, 2}, {3} and {4, 5}.
    Submit(list, 3, 0, &atlas);
    list.PopClipRect();
    Submit(list, 4, 0, &photo);
    Submit(list, 5, 0, &photo);
    list.Finish();
    ASSERT_EQ(list.runs().size(), 3u);
    EXPECT_EQ(list.runs()[0].quadCount, 2u);
    // clip is an index into the list's clips, and the rectangle pushed above is the first of them.
    EXPECT_EQ(list.runs()[1].clip, 0);
    EXPECT_EQ(list.runs()[2].texture, &photo);
}

TEST(UiDrawListTest, NestedClipsIntersectAndDisjointOnesClipEverything) {
    UiDrawList list;
    list.Reset({100, 100});
    list.PushClipRect({10, 10, 50, 50});
    list.PushClipRect({40, 0, 100, 30});
    // Across, 10 to 60 meets 40 to 140 in 40 to 60; down, 10 to 60 meets 0 to 30 in 10 to 30. That
    // leaves 20 x 20 at (40, 10).
    EXPECT_EQ(list.clips()[1], Rect(40, 10, 20, 20));
    list.PushClipRect({90, 90, 5, 5});
    // The new clip starts at 90, past the current one's end at 60, so the size must stop at 0 and
    // not turn negative.
    EXPECT_EQ(list.clips()[2].width, 0);
    EXPECT_EQ(list.clips()[2].height, 0);
    list.PopClipRect();
    list.PopClipRect();
    list.PopClipRect();
    list.PopClipRect();  // one too many: logged, harmless
    list.Finish();
}

class UiLayerTest : public RenderFixture {};

TEST_F(UiLayerTest, TheRendererAsksEveryLayerEachFrameInTheOrderTheyWereAdded) {
    // Each layer draws one quad carrying its own name, so the names in lastUi show which layers
    // were asked and in what order.
    struct Layer : engine::UiLayer {
        uint8_t name;
        explicit Layer(uint8_t n) : name(n) {}
        void DrawUi(engine::UiCanvas& canvas) override {
            EXPECT_EQ(canvas.size(), engine::Vector2(1280, 720));
            Submit(canvas, name, 0);
        }
    } game(1), overlay(2);
    renderer->AddUiLayer(&game);
    renderer->AddUiLayer(&overlay);
    renderer->AddUiLayer(&game);  // once is enough
    Frame();
    // The second AddUiLayer of game neither draws it twice nor moves it behind overlay.
    EXPECT_EQ(Names(renderer->lastUi()), (std::vector<int>{1, 2}));
    renderer->RemoveUiLayer(&game);
    Frame();
    EXPECT_EQ(Names(renderer->lastUi()), (std::vector<int>{2}));
    // The count belongs to the last frame alone: one quad, from the layer that is left.
    EXPECT_EQ(renderer->lastFrameStats().uiQuads, 1);
}

}  // namespace
}  // namespace render_test
