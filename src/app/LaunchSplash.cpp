/*
 * Paints one still picture onto the interface canvas: a backdrop, an emblem and two lines of text.
 * Show hands a local layer to the window, and DrawUi fills the canvas for it. Sizes and offsets
 * are written for a height of 720 and scaled by the real height, while everything is centred on
 * the real width. An emblem or a font that is not there is left out, and the rest is still drawn.
 */
#include "app/LaunchSplash.h"

#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/render/WindowHost.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/SpriteAtlas.h"

namespace app {
namespace {

// The loading screen's palette and layout, on its 1280 by 720 design.
constexpr engine::Color Backdrop{0.04f, 0.05f, 0.07f, 1};
constexpr engine::Color Gold{1, 0.77f, 0.18f, 1};
constexpr engine::Color Text{1, 1, 1, 1};
constexpr engine::Color TextDim{0.72f, 0.75f, 0.82f, 1};
constexpr float DesignHeight = 720;

// One line of text centred on `centreX`, its baseline at `baselineY` (pixels, y up).
void DrawLine(engine::UiCanvas& canvas, std::string_view text, int size, float centreX, float baselineY,
              engine::Color color) {
    engine::Font& font = engine::Font::Default();
    if (!font.isLoaded()) return;
    // Two passes over the text: the pen can only start half the total width left of `centreX` once
    // the advances are added up. Advances of 10, 12 and 10 around a centre of 100 start it at 84.
    // The cast keeps a byte above 127 from turning into a negative glyph code where char is
    // signed.
    float width = 0;
    for (char c : text)
        width += font.GetGlyph(static_cast<unsigned char>(c), size, engine::Font::Style::Bold).advance;
    float pen = centreX - width / 2;
    const engine::Color32 tint = engine::Color32::FromColor(color);
    for (char c : text) {
        const engine::Font::Glyph glyph =
            font.GetGlyph(static_cast<unsigned char>(c), size, engine::Font::Style::Bold);
        // `top` is measured up from the baseline to the glyph's upper edge, so the lower edge is
        // that minus the height.
        const float x0 = pen + glyph.left, y1 = baselineY + glyph.top;
        const float x1 = x0 + float(glyph.width), y0 = y1 - float(glyph.height);
        const engine::Rect& uv = glyph.uv;
        const engine::UiVertex corners[4] = {{{x0, y0}, {uv.xMin(), uv.yMin()}, tint},
                                             {{x0, y1}, {uv.xMin(), uv.yMax()}, tint},
                                             {{x1, y1}, {uv.xMax(), uv.yMax()}, tint},
                                             {{x1, y0}, {uv.xMax(), uv.yMin()}, tint}};
        canvas.DrawQuad(corners, &font.atlas(), 2);
        pen += glyph.advance;
    }
}

}  // namespace

void LaunchSplash::Show(engine::WindowHost& window) {
    LaunchSplash splash;
    window.ShowSplash(splash);
}

void LaunchSplash::DrawUi(engine::UiCanvas& canvas) {
    const engine::Vector2 size = canvas.size();
    // On a canvas 1080 high the scale is 1.5, so the title's size of 96 becomes 144.
    const float scale = size.y / DesignHeight;
    const float centreX = size.x / 2, centreY = size.y / 2;
    canvas.DrawRect(engine::Rect(0, 0, size.x, size.y), engine::Color32::FromColor(Backdrop), nullptr, 0);

    const engine::SpriteAtlas& atlas = engine::SpriteAtlas::Interface();
    if (const engine::SpriteAtlas::SpriteData* emblem = atlas.GetSprite("Motorbike")) {
        const float side = 160 * scale, x0 = centreX - side / 2, y0 = centreY + 120 * scale - side / 2;
        const float w = float(atlas.image().width()), h = float(atlas.image().height());
        // Texture coordinates are fractions of the atlas: a sprite at x 64, 32 wide, in an image
        // 256 wide spans u 0.25 to 0.375.
        const float u0 = float(emblem->x) / w, v0 = float(emblem->y) / h;
        const float u1 = float(emblem->x + emblem->width) / w, v1 = float(emblem->y + emblem->height) / h;
        const engine::Color32 gold = engine::Color32::FromColor(Gold);
        const engine::UiVertex corners[4] = {{{x0, y0}, {u0, v0}, gold},
                                             {{x0, y0 + side}, {u0, v1}, gold},
                                             {{x0 + side, y0 + side}, {u1, v1}, gold},
                                             {{x0 + side, y0}, {u1, v0}, gold}};
        canvas.DrawQuad(corners, &atlas.image(), 1);
    }
    DrawLine(canvas, engine::Format::ToUpperInvariant(engine::Application::productName()),
             static_cast<int>(96 * scale), centreX, centreY - 50 * scale, Text);
    DrawLine(canvas, "LOADING", static_cast<int>(40 * scale), centreX, centreY - 145 * scale, TextDim);
}

}  // namespace app
