/*
 * Checks the markup parser on its own and then through labels. Table cases go through Parse, and
 * the resulting spans are flattened to one line of text and compared with the expected line. The
 * label tests build a fresh scene, set overflow mode, font size and text, and read the label's
 * measurements back at once. The last two also run a frame, because they inspect what the panel's
 * draw list holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetScene.h"

namespace widgets_test {
namespace {

using engine::Color;
using engine::Markup;

// Renders spans as text with their style, e.g. "a{b}" or "x{#FF0000,sup}", so cases read as one line.
std::string Describe(const std::vector<Markup::Span>& spans) {
    std::string out;
    for (const Markup::Span& span : spans) {
        out += span.creditSymbol ? std::string("<credit>") : std::string(span.text);
        std::string style;
        // Puts a comma before a part unless it is the first. The order of the calls below fixes
        // the order in the expected strings: colour, b, i, u, s, then sup or sub.
        const auto add = [&](const std::string& part) { style += (style.empty() ? "" : ",") + part; };
        // Tests the tagged flag rather than the colour, so text left in the base white prints no
        // colour. Alpha below 1 follows the hex digits as a decimal byte: [FFFFFFAA] gives
        // #FFFFFF170, since AA is 170.
        if (span.style.colorTagged) {
            add("#" + engine::ToHex(span.style.color) +
                (span.style.color.a < 1 ? std::to_string(engine::Color32::FromColor(span.style.color).a)
                                        : ""));
        }
        if (span.style.bold) add("b");
        if (span.style.italic) add("i");
        if (span.style.underline) add("u");
        if (span.style.strike) add("s");
        if (span.style.script == Markup::Script::Superscript) add("sup");
        if (span.style.script == Markup::Script::Subscript) add("sub");
        if (!style.empty()) out += "{" + style + "}";
        // Ends every span, even the last, so a split between two spans of equal style still shows.
        out += "|";
    }
    return out;
}

struct MarkupCase {
    // The markup handed to the parser.
    const char* text;
    // The line Describe must give for it.
    const char* spans;
};

class MarkupParsing : public testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupParsing, SplitsTextIntoStyledSpans) {
    Markup markup;
    std::vector<Markup::Span> spans;
    markup.Parse(GetParam().text, Color::white, spans);
    EXPECT_EQ(Describe(spans), GetParam().spans) << GetParam().text;
}

// Colours nest: [-] returns to the colour before, so green falls back to red and then to the base.
// Bold nests too: after [b][b], one [/b] still leaves bold on. Closing tags may come in a
// different order from the opening ones. Tags with no text between them leave no empty span, while
// a stray [-] inside text is swallowed but still splits it. The credit token needs both colons and
// lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupParsing,
    testing::Values(
        MarkupCase{"plain", "plain|"}, MarkupCase{"[FFFF00]gold[-] after", "gold{#FFFF00}| after|"},
        MarkupCase{"[ff0000]red[00ff00]green[-]red[-]base", "red{#FF0000}|green{#00FF00}|red{#FF0000}|base|"},
        MarkupCase{"[FFFFFFAA]faint[-]", "faint{#FFFFFF170}|"},
        MarkupCase{"[b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s]", "bold{b}| |it{i}| |u{u}| |s{s}|"},
        MarkupCase{"[SUP][00000099]small[/sup]", "small{#000000153,sup}|"},
        MarkupCase{"[B]loud[/B][sub]low[/SUB]", "loud{b}|low{sub}|"},
        MarkupCase{"[b][b]two[/b]one[/b]none", "two{b}|one{b}|none|"},
        MarkupCase{"[sup][FFFF00]HOLD ON![/sup][-]", "HOLD ON!{#FFFF00,sup}|"},
        // Unknown or malformed tags are text.
        MarkupCase{"[xyz]kept", "[xyz]kept|"}, MarkupCase{"[FFFF0]five digits", "[FFFF0]five digits|"},
        MarkupCase{"[FFFFFFF]seven", "[FFFFFFF]seven|"}, MarkupCase{"[GGGGGG]not hex", "[GGGGGG]not hex|"},
        MarkupCase{"[b never closed", "[b never closed|"}, MarkupCase{"a [] b", "a [] b|"},
        MarkupCase{"[[b]x[/b]", "[|x{b}|"},
        MarkupCase{"[/b]stray close and [-] stray pop", "stray close and | stray pop|"},
        // The credit token.
        MarkupCase{":credit: 500,000", "<credit>| 500,000|"},
        MarkupCase{"FOR :credit:500,000", "FOR |<credit>|500,000|"},
        MarkupCase{"[FFFF00]:credit:[-]", "<credit>{#FFFF00}|"},
        MarkupCase{":credit :Credit: :credit", ":credit :Credit: :credit|"}));

// With markup on, one glyph is measured; with it off, all eight characters of [b]x[/b] are. The
// factor of 3 leaves room for narrow brackets and letters.
TEST(Labels, MarkupCanBeSwitchedOff) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Label", 400, 40);
    label->SetOverflow(engine::Label::Overflow::ResizeFreely);
    label->SetText("[b]x[/b]");
    // Copied before the switch, because the label measures itself again afterwards without a frame
    // being run.
    const float withMarkup = label->printedSize().x;
    label->SetSupportEncoding(false);
    EXPECT_GT(label->printedSize().x, withMarkup * 3);
}

TEST(Labels, ResizeFreelyFitsTheTextAndGrowsWithIt) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Speed", 10, 10);
    label->SetFontSize(30);
    label->SetOverflow(engine::Label::Overflow::ResizeFreely);
    label->SetText("10 MPH");
    const int narrow = label->width();
    label->SetText("250 MPH");
    EXPECT_GT(label->width(), narrow);
    EXPECT_EQ(label->lineCount(), 1);
    // 30 * 1.16 is 34.8, so a second line would be far outside the tolerance of 3.
    EXPECT_NEAR(label->height(), 30 * 1.16, 3);  // one line of DejaVu Sans
}

TEST(Labels, WrapsAtTheWidthAndKeepsExplicitLineBreaks) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Body", 200, 10);
    label->SetFontSize(20);
    label->SetOverflow(engine::Label::Overflow::ResizeHeight);
    label->SetText("THE APP WILL NOW CLOSE, NEXT LAUNCH WILL ACT LIKE A NEW CLEAN INSTALL");
    EXPECT_GT(label->lineCount(), 2);
    EXPECT_LE(label->printedSize().x, 200);
    // Three line breaks make four lines: the empty one between TWO and FOUR counts.
    label->SetText("ONE\nTWO\n\nFOUR");
    EXPECT_EQ(label->lineCount(), 4);
}

// No overflow mode is set, so the label's default is what gets tested. The limit of one line rules
// out wrapping, which leaves a smaller font as the way to fit 120 units.
TEST(Labels, ShrinkContentLowersTheFontSizeUntilTheTextFits) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Title", 120, 30);
    label->SetFontSize(40);
    label->SetMaxLineCount(1);
    label->SetText("COLLECTABLE TROPHIES");
    EXPECT_LT(label->finalFontSize(), 40);
    EXPECT_LE(label->printedSize().x, 120);
}

TEST(Labels, ClampContentDropsLinesThatDoNotFit) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Clamped", 400, 50);
    label->SetFontSize(20);
    label->SetOverflow(engine::Label::Overflow::ClampContent);
    label->SetText("one\ntwo\nthree\nfour");
    // At about 1.16 times the font size a line takes some 23 units: two need 46 and fit in 50,
    // three would need 70.
    EXPECT_EQ(label->lineCount(), 2);
}

TEST(Labels, CreditSymbolIsDrawnInItsOwnColoursAndTaggedTextInItsColour) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Price", 300, 40);
    label->SetOverflow(engine::Label::Overflow::ResizeFreely);
    // Black at half opacity tells the cases apart: tinting by the label's colour would turn the
    // coin or the digit black, while its alpha must still reach both.
    label->SetColor({0, 0, 0, 0.5f});
    label->SetText(":credit:[FF0000]1[-]");
    scene.Frame();
    const auto& list = scene.panel->drawList();
    // One call means the coin and the digit are drawn from the same texture. These two checks are
    // ASSERTs because the indexing below relies on them.
    ASSERT_EQ(list.calls.size(), 1u);
    ASSERT_EQ(list.vertices.size(), 8u);  // the coin and the digit
    // Each glyph is a quad of four vertices, so the coin owns 0 to 3 and the digit 4 to 7.
    const engine::Color32 coin = list.vertices[0].color, digit = list.vertices[4].color;
    EXPECT_EQ(coin.r, 255);  // untinted (white), so the coin's gold shows
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(coin.a, 128);
    EXPECT_EQ(digit.r, 255);
    EXPECT_EQ(digit.g, 0);
    EXPECT_EQ(digit.a, 128);
    // The coin's texels are gold in the glyph atlas.
    const engine::Texture2D& atlas = *list.calls[0].texture;
    // Vertices 0 and 2 are opposite corners of the coin's quad, so the mean of their coordinates
    // is its centre. Multiplying by the atlas size turns that into a texel.
    const engine::Vector2 uv = list.vertices[0].uv, uv2 = list.vertices[2].uv;
    const engine::Color32 centre = atlas.GetPixel(static_cast<int>((uv.x + uv2.x) / 2 * atlas.width()),
                                                  static_cast<int>((uv.y + uv2.y) / 2 * atlas.height()));
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.b, 100);
}

TEST(Labels, UnderlineAndStrikeAddBars) {
    WidgetScene scene;
    auto* label = scene.Add<engine::Label>("Bars", 300, 40);
    label->SetOverflow(engine::Label::Overflow::ResizeFreely);
    label->SetText("ab");
    scene.Frame();
    // The same two letters without tags give the baseline, so any difference later comes from the
    // bars.
    const size_t plain = scene.panel->drawList().vertices.size();
    label->SetText("[u]a[/u][s]b[/s]");
    scene.Frame();
    // Two bars, one under a and one through b, at four vertices each.
    EXPECT_EQ(scene.panel->drawList().vertices.size(), plain + 8);
}

}  // namespace
}  // namespace widgets_test
