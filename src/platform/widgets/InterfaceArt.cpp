/*
 * Describes the interface sprites as small painting functions and registers them with a sprite
 * atlas under fixed names. The public entry point runs one function per group, and each of these
 * passes the atlas a name, a pixel size, a border and a painter that draws on a VectorCanvas.
 * Painters work in fractions of the canvas with y growing downwards, and rely on order: later
 * shapes cover earlier ones, and erasing removes what is already there. The credit symbol's
 * painter is public because the glyph atlas uses it as well.
 */
#include "platform/widgets/InterfaceArt.h"

#include <cmath>

#include "platform/widgets/SpriteAtlas.h"
#include "platform/widgets/VectorCanvas.h"

namespace engine {
namespace {

// White passes a tint through unchanged, while the grey keeps detail visible beneath it: a pure
// red tint gives 1.0 red on kWhite and 0.78 on kShade.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShade{0.78f, 0.78f, 0.8f, 1};
constexpr Color kDark{0.12f, 0.12f, 0.14f, 1};
constexpr Color kGold{1.0f, 0.78f, 0.16f, 1};
constexpr Color kGoldDark{0.8f, 0.52f, 0.05f, 1};
constexpr Color kGreen{0.3f, 0.8f, 0.35f, 1};
constexpr Color kGreenDark{0.16f, 0.55f, 0.2f, 1};

// At 64 pixels, one pixel is about 0.016 of the canvas, so a stroke of 0.05 is roughly 3 pixels
// wide. Much thinner details would fade away.
constexpr int kIcon = 64;

// Places ten points 36 degrees apart, alternating between the outer and the inner radius. The
// first angle is -90 degrees, which points up because y grows downwards, so the star stands on two
// tips.
void Star(VectorCanvas& c, Vector2 centre, float outer, float inner, Color color) {
    Vector2 p[10];
    for (int i = 0; i < 10; ++i) {
        const float angle = -Mathf::PI / 2 + i * Mathf::PI / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p[i] = {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
    }
    c.FillPolygon({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]}, color);
}

// Draws the head as a triangle and the shaft as a line of width `shaft`. Callers let the shaft run
// slightly into the head, so no gap shows where they meet.
void Arrow(VectorCanvas& c, Vector2 tip, Vector2 left, Vector2 right, Vector2 tailA, Vector2 tailB,
           float shaft) {
    c.FillPolygon({tip, left, right}, kWhite);
    c.StrokeLine(tailA, tailB, shaft, kWhite);
}

// Every measure is a share of the radius, so the same drawing serves the motorbike at 0.16 and the
// large wheel icon at 0.38. The hub comes last to cover the point where the five spokes meet.
void Wheel(VectorCanvas& c, Vector2 centre, float radius) {
    c.StrokeCircle(centre, radius, radius * 0.32f, kWhite);
    for (int i = 0; i < 5; ++i) {
        const float angle = i * 2 * Mathf::PI / 5;
        c.StrokeLine(centre,
                     {centre.x + radius * 0.8f * std::cos(angle), centre.y + radius * 0.8f * std::sin(angle)},
                     radius * 0.12f, kShade);
    }
    c.FillCircle(centre, radius * 0.2f, kWhite);
}

// The number after the size is the nine-slice border in pixels. It has to be at least as large as
// the rounded corner, or the curve would be stretched with the middle: 0.3 of 48 is 14.4, within
// 16.
void Buttons(SpriteAtlas& atlas) {
    atlas.Add("WhiteSquare", 8, 8, 0, [](VectorCanvas& c) { c.FillRect(0, 0, 1, 1, kWhite); });
    // Normal and selected nine-slice buttons: a rounded body with a rim, 16-pixel borders.
    atlas.Add("Btn_Good_n", 48, 48, 16, [](VectorCanvas& c) {
        c.FillRoundedRect(0, 0, 1, 1, 0.3f, {0.85f, 0.85f, 0.88f, 1});
        // The smaller body on top leaves a rim of 0.06, about 3 pixels, inside the unstretched
        // border.
        c.FillRoundedRect(0.06f, 0.06f, 0.94f, 0.94f, 0.25f, kDark);
    });
    atlas.Add("Btn_Good_s", 48, 48, 16, [](VectorCanvas& c) {
        c.FillRoundedRect(0, 0, 1, 1, 0.3f, kGreenDark);
        c.FillRoundedRect(0.06f, 0.06f, 0.94f, 0.94f, 0.25f, kGreen);
        // A translucent white band over the upper part gives the selected button its shine.
        c.FillRoundedRect(0.12f, 0.1f, 0.88f, 0.4f, 0.15f, {1, 1, 1, 0.25f});
    });
    // The corner here is 0.35 of 48, or 16.8 pixels, hence the wider border of 18.
    atlas.Add("Panel_Rounded", 48, 48, 18,
              [](VectorCanvas& c) { c.FillRoundedRect(0, 0, 1, 1, 0.35f, kWhite); });
    atlas.Add("Checkbox_off", 48, 48, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.08f, 0.08f, 0.92f, 0.92f, 0.2f, kWhite);
        c.FillRoundedRect(0.18f, 0.18f, 0.82f, 0.82f, 0.12f, kDark);
    });
    // Uses the same frame and inner square as the unchecked box, so switching between the two
    // sprites moves nothing. The two strokes of the tick share the point (0.45, 0.67), which
    // closes the corner.
    atlas.Add("Checkbox_on", 48, 48, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.08f, 0.08f, 0.92f, 0.92f, 0.2f, kWhite);
        c.FillRoundedRect(0.18f, 0.18f, 0.82f, 0.82f, 0.12f, kGreen);
        c.StrokeLine({0.3f, 0.52f}, {0.45f, 0.67f}, 0.1f, kWhite);
        c.StrokeLine({0.45f, 0.67f}, {0.72f, 0.33f}, 0.1f, kWhite);
    });
}

void Collectables(SpriteAtlas& atlas) {
    atlas.Add("Credit", kIcon, kIcon, 0, PaintCreditSymbol);
    atlas.Add("Star", kIcon, kIcon, 0, [](VectorCanvas& c) {
        // The centre sits a little below the middle because a star reaches further up than down.
        // With radius 0.48 it spans from 0.06 to about 0.93, leaving nearly equal margins. The
        // smaller gold star on top turns the dark one into an outline.
        Star(c, {0.5f, 0.54f}, 0.48f, 0.2f, kGoldDark);
        Star(c, {0.5f, 0.54f}, 0.4f, 0.17f, kGold);
    });
    atlas.Add("Star_Empty", kIcon, kIcon, 0, [](VectorCanvas& c) {
        Star(c, {0.5f, 0.54f}, 0.48f, 0.2f, kShade);
        Star(c, {0.5f, 0.54f}, 0.36f, 0.15f, kDark);
    });
    atlas.Add("Trophy", kIcon, kIcon, 0, [](VectorCanvas& c) {
        // The handles are full rings drawn first; the cup then hides their inner parts and leaves
        // two loops at the sides.
        c.StrokeCircle({0.22f, 0.34f}, 0.12f, 0.06f, kGoldDark);
        c.StrokeCircle({0.78f, 0.34f}, 0.12f, 0.06f, kGoldDark);
        c.FillPolygon(
            {{0.22f, 0.12f}, {0.78f, 0.12f}, {0.68f, 0.5f}, {0.56f, 0.6f}, {0.44f, 0.6f}, {0.32f, 0.5f}},
            kGold);
        c.FillRect(0.45f, 0.58f, 0.55f, 0.76f, kGoldDark);
        c.FillRoundedRect(0.28f, 0.76f, 0.72f, 0.9f, 0.04f, kGold);
    });
    atlas.Add("StuntJump", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.05f, 0.9f}, {0.55f, 0.9f}, {0.55f, 0.55f}}, kWhite);
        c.StrokeCircle({0.55f, 0.75f}, 0.38f, 0.06f, kShade);
        // The ring reaches below the canvas, so the ground strip is painted after it to cover the
        // part that crosses the ground.
        c.FillRect(0.0f, 0.9f, 1.0f, 1.0f, kWhite);
        c.FillPolygon({{0.86f, 0.62f}, {0.98f, 0.5f}, {0.8f, 0.48f}}, kWhite);
    });
}

void Vehicle(SpriteAtlas& atlas) {
    atlas.Add("Motorbike", kIcon, kIcon, 0, [](VectorCanvas& c) {
        Wheel(c, {0.2f, 0.68f}, 0.16f);
        Wheel(c, {0.8f, 0.68f}, 0.16f);
        c.FillPolygon(
            {{0.25f, 0.5f}, {0.45f, 0.38f}, {0.7f, 0.38f}, {0.76f, 0.52f}, {0.55f, 0.62f}, {0.32f, 0.6f}},
            kWhite);
        // The fork ends at (0.8, 0.68), the centre of the front wheel above; if one moves, the
        // other must follow.
        c.StrokeLine({0.66f, 0.38f}, {0.8f, 0.68f}, 0.06f, kWhite);
        c.StrokeLine({0.62f, 0.26f}, {0.68f, 0.4f}, 0.06f, kShade);
        c.FillRoundedRect(0.38f, 0.3f, 0.58f, 0.38f, 0.04f, kShade);
    });
    atlas.Add("wheel", kIcon, kIcon, 0, [](VectorCanvas& c) { Wheel(c, {0.5f, 0.5f}, 0.38f); });
    atlas.Add("paint-bucket", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.2f, 0.35f}, {0.7f, 0.35f}, {0.64f, 0.9f}, {0.26f, 0.9f}}, kWhite);
        // Only the upper half of this ring should read as a handle. The strip that follows covers
        // the place where it meets the bucket's rim.
        c.StrokeCircle({0.45f, 0.35f}, 0.22f, 0.05f, kShade);
        c.FillRect(0.12f, 0.3f, 0.78f, 0.38f, kShade);
        // The circle and the triangle above it overlap to form one drop.
        c.FillCircle({0.82f, 0.55f}, 0.07f, kWhite);
        c.FillPolygon({{0.76f, 0.53f}, {0.88f, 0.53f}, {0.82f, 0.4f}}, kWhite);
    });
    atlas.Add("light", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillCircle({0.5f, 0.42f}, 0.22f, kWhite);
        c.FillRect(0.4f, 0.6f, 0.6f, 0.78f, kShade);
        c.FillRoundedRect(0.42f, 0.78f, 0.58f, 0.86f, 0.03f, kShade);
        // Seven rays, 30 degrees apart, run from 180 to 360 degrees, which is the upper half when
        // y grows downwards. The middle one ends at 0.42 - 0.42 = 0, exactly on the upper edge, so
        // longer rays would leave the canvas.
        for (int i = 0; i < 7; ++i) {
            const float angle = Mathf::PI + i * Mathf::PI / 6;
            c.StrokeLine({0.5f + 0.3f * std::cos(angle), 0.42f + 0.3f * std::sin(angle)},
                         {0.5f + 0.42f * std::cos(angle), 0.42f + 0.42f * std::sin(angle)}, 0.05f, kWhite);
        }
    });
    atlas.Add("Gas Station", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.18f, 0.12f, 0.62f, 0.92f, 0.06f, kWhite);
        c.FillRect(0.26f, 0.2f, 0.54f, 0.42f, kDark);
        c.FillRect(0.1f, 0.88f, 0.7f, 0.96f, kWhite);
        // The three strokes share their end points, so they read as one bent hose.
        c.StrokeLine({0.62f, 0.3f}, {0.78f, 0.42f}, 0.05f, kShade);
        c.StrokeLine({0.78f, 0.42f}, {0.78f, 0.72f}, 0.05f, kShade);
        c.StrokeLine({0.78f, 0.72f}, {0.66f, 0.72f}, 0.05f, kShade);
    });
    atlas.Add("Helmet", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillCircle({0.5f, 0.5f}, 0.38f, kWhite);
        // Cuts the lower part off the disc. It must come before the grey band, which lies at 0.7
        // to 0.8 inside the cleared area and would otherwise vanish.
        c.EraseRect(0.12f, 0.62f, 0.88f, 0.9f);
        c.FillRoundedRect(0.36f, 0.4f, 0.9f, 0.6f, 0.08f, kDark);
        c.FillRect(0.12f, 0.7f, 0.88f, 0.8f, kShade);
    });
}

void Controls(SpriteAtlas& atlas) {
    atlas.Add("Arrow_Left", kIcon, kIcon, 0, [](VectorCanvas& c) {
        // The shaft starts at 0.45 while the head's base is at 0.5, an overlap of 0.05. The right
        // arrow mirrors these points across the middle; the up and down arrows swap x and y.
        Arrow(c, {0.12f, 0.5f}, {0.5f, 0.16f}, {0.5f, 0.84f}, {0.45f, 0.5f}, {0.88f, 0.5f}, 0.2f);
    });
    atlas.Add("Arrow_Right", kIcon, kIcon, 0, [](VectorCanvas& c) {
        Arrow(c, {0.88f, 0.5f}, {0.5f, 0.16f}, {0.5f, 0.84f}, {0.12f, 0.5f}, {0.55f, 0.5f}, 0.2f);
    });
    atlas.Add("Arrow_Up", kIcon, kIcon, 0, [](VectorCanvas& c) {
        Arrow(c, {0.5f, 0.12f}, {0.16f, 0.5f}, {0.84f, 0.5f}, {0.5f, 0.45f}, {0.5f, 0.88f}, 0.2f);
    });
    atlas.Add("Arrow_Down", kIcon, kIcon, 0, [](VectorCanvas& c) {
        Arrow(c, {0.5f, 0.88f}, {0.16f, 0.5f}, {0.84f, 0.5f}, {0.5f, 0.12f}, {0.5f, 0.55f}, 0.2f);
    });
    atlas.Add("Pause", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.22f, 0.15f, 0.42f, 0.85f, 0.05f, kWhite);
        c.FillRoundedRect(0.58f, 0.15f, 0.78f, 0.85f, 0.05f, kWhite);
    });
    atlas.Add("Play", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.25f, 0.12f}, {0.85f, 0.5f}, {0.25f, 0.88f}}, kWhite);
    });
    atlas.Add("Camera", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.08f, 0.28f, 0.92f, 0.82f, 0.08f, kWhite);
        c.FillRect(0.34f, 0.18f, 0.62f, 0.3f, kWhite);
        c.FillCircle({0.5f, 0.55f}, 0.19f, kDark);
        c.FillCircle({0.5f, 0.55f}, 0.12f, kShade);
    });
    atlas.Add("Flip", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeCircle({0.5f, 0.5f}, 0.32f, 0.1f, kWhite);
        // Opens a gap at the top of the ring. The arrowhead starts just right of it, with its tip
        // at y = 0.18, the height of the ring's top (0.5 - 0.32).
        c.EraseRect(0.42f, 0.05f, 0.58f, 0.3f);
        c.FillPolygon({{0.6f, 0.04f}, {0.6f, 0.32f}, {0.8f, 0.18f}}, kWhite);
    });
    atlas.Add("Garage", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.5f, 0.08f}, {0.95f, 0.4f}, {0.05f, 0.4f}}, kWhite);
        c.FillRect(0.12f, 0.38f, 0.88f, 0.92f, kWhite);
        c.FillRect(0.26f, 0.52f, 0.74f, 0.92f, kDark);
        // Draws three door slats, at 0.6, 0.7 and 0.8; the door ends at 0.92.
        for (float y = 0.6f; y < 0.9f; y += 0.1f) c.FillRect(0.26f, y, 0.74f, y + 0.03f, kShade);
    });
    atlas.Add("Wrench", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeLine({0.3f, 0.7f}, {0.62f, 0.38f}, 0.14f, kWhite);
        c.FillCircle({0.7f, 0.3f}, 0.2f, kWhite);
        // Cuts the jaw out of the head as a wedge starting from the head's centre. The dark dot
        // lies largely within that wedge, so it has to be painted afterwards.
        c.ErasePolygon({{0.7f, 0.3f}, {0.78f, 0.04f}, {0.96f, 0.22f}});
        c.FillCircle({0.74f, 0.26f}, 0.08f, kDark);
        c.FillCircle({0.25f, 0.75f}, 0.12f, kWhite);
    });
    atlas.Add("Close", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeLine({0.22f, 0.22f}, {0.78f, 0.78f}, 0.14f, kWhite);
        c.StrokeLine({0.78f, 0.22f}, {0.22f, 0.78f}, 0.14f, kWhite);
    });
    atlas.Add("Tick", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeLine({0.16f, 0.52f}, {0.4f, 0.76f}, 0.14f, kWhite);
        c.StrokeLine({0.4f, 0.76f}, {0.86f, 0.24f}, 0.14f, kWhite);
    });
    atlas.Add("Lock", kIcon, kIcon, 0, [](VectorCanvas& c) {
        // The shackle is a whole ring; the body drawn over it from 0.42 downwards leaves just the
        // arch.
        c.StrokeCircle({0.5f, 0.38f}, 0.2f, 0.09f, kShade);
        c.FillRoundedRect(0.2f, 0.42f, 0.8f, 0.92f, 0.08f, kWhite);
        c.FillCircle({0.5f, 0.62f}, 0.07f, kDark);
        c.FillRect(0.47f, 0.62f, 0.53f, 0.78f, kDark);
    });
    atlas.Add("Share", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeLine({0.28f, 0.5f}, {0.72f, 0.24f}, 0.06f, kShade);
        c.StrokeLine({0.28f, 0.5f}, {0.72f, 0.76f}, 0.06f, kShade);
        // The discs come after the lines to cover their ends.
        c.FillCircle({0.28f, 0.5f}, 0.13f, kWhite);
        c.FillCircle({0.72f, 0.24f}, 0.13f, kWhite);
        c.FillCircle({0.72f, 0.76f}, 0.13f, kWhite);
    });
    atlas.Add("Undo", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeCircle({0.55f, 0.56f}, 0.28f, 0.1f, kWhite);
        // Removes the lower left quarter of the ring. The arrowhead follows because its tip, at y
        // = 0.66, reaches into the cleared area.
        c.EraseRect(0.1f, 0.56f, 0.55f, 0.95f);
        c.FillPolygon({{0.12f, 0.4f}, {0.42f, 0.4f}, {0.27f, 0.66f}}, kWhite);
    });
    atlas.Add("Circle", kIcon, kIcon, 0, [](VectorCanvas& c) { c.FillCircle({0.5f, 0.5f}, 0.48f, kWhite); });
    atlas.Add("Ring", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeCircle({0.5f, 0.5f}, 0.44f, 0.07f, kWhite);
    });
    atlas.Add("Tilt", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.2f, 0.36f}, {0.78f, 0.2f}, {0.86f, 0.5f}, {0.28f, 0.66f}}, kWhite);
        // A smaller dark shape with the same slant leaves the white one showing as a frame.
        c.FillPolygon({{0.27f, 0.39f}, {0.74f, 0.26f}, {0.8f, 0.48f}, {0.33f, 0.6f}}, kDark);
        c.StrokeCircle({0.5f, 0.45f}, 0.42f, 0.04f, kShade);
    });
    atlas.Add("Pedal", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.FillRoundedRect(0.22f, 0.06f, 0.78f, 0.94f, 0.12f, kWhite);
        // Five ribs, from 0.2 to 0.8 in steps of 0.15; the last ends at 0.86, still on the pedal.
        for (float y = 0.2f; y < 0.85f; y += 0.15f) c.FillRect(0.3f, y, 0.7f, y + 0.06f, kShade);
    });
    // A narrow canvas for a narrow shape: the tip touches the upper edge, and the sides spread
    // until 0.9 before closing to a blunt end.
    atlas.Add("Needle", 16, kIcon, 0, [](VectorCanvas& c) {
        c.FillPolygon({{0.5f, 0.0f}, {0.9f, 0.9f}, {0.5f, 1.0f}, {0.1f, 0.9f}}, kWhite);
    });
}

}  // namespace

// Draws a coin with a rim and a letter C. The C is a ring whose right side is painted over in the
// coin's gold; erasing there instead would leave a hole through the coin. Using fractions alone
// lets it serve the 64-pixel sprite and glyphs of varying size.
void PaintCreditSymbol(VectorCanvas& c) {
    c.FillCircle({0.5f, 0.5f}, 0.47f, kGoldDark);
    c.FillCircle({0.5f, 0.5f}, 0.39f, kGold);
    c.StrokeCircle({0.5f, 0.5f}, 0.2f, 0.1f, kGoldDark);
    c.FillRect(0.6f, 0.38f, 0.8f, 0.62f, kGold);
}

namespace {

// The workshop's item previews: a wheel of each style, and a glow of each underglow colour.
void WorkshopPreviews(SpriteAtlas& atlas) {
    struct WheelPreview {
        const char* name;
        int spokes;
        float thickness;  // of a spoke, relative to the radius
        Color rim;
    };
    static constexpr WheelPreview wheels[] = {{"wheel_spoke", 16, 0.03f, {0.85f, 0.85f, 0.88f, 1}},
                                              {"wheel_tristar", 3, 0.2f, {0.3f, 0.3f, 0.33f, 1}},
                                              {"wheel_fiveblade", 5, 0.16f, {0.18f, 0.18f, 0.2f, 1}},
                                              {"wheel_goldsplit", 10, 0.07f, kGold},
                                              {"wheel_turbine", 12, 0.1f, {0.72f, 0.74f, 0.78f, 1}},
                                              {"wheel_carbondisc", 0, 0, {0.1f, 0.1f, 0.11f, 1}}};
    for (const WheelPreview& wheel : wheels) {
        // The painter keeps its own copy of the entry, so it does not depend on the loop variable.
        atlas.Add(wheel.name, kIcon, kIcon, 0, [wheel](VectorCanvas& c) {
            const Vector2 centre{0.5f, 0.5f};
            c.FillCircle(centre, 0.47f, kDark);
            c.StrokeCircle(centre, 0.34f, 0.06f, wheel.rim);
            // A style without spokes gets a solid disc, and the loop below, with its division by
            // the spoke count, does not run.
            if (wheel.spokes == 0) c.FillCircle(centre, 0.32f, wheel.rim);
            for (int i = 0; i < wheel.spokes; ++i) {
                const float angle = i * 2 * Mathf::PI / wheel.spokes;
                // The fixed 0.02 keeps thin spokes visible: a thickness of 0.03 gives 0.0099 +
                // 0.02, about 1.9 pixels out of 64, where the first part alone would be well under
                // one.
                c.StrokeLine(centre, {0.5f + 0.33f * std::cos(angle), 0.5f + 0.33f * std::sin(angle)},
                             0.33f * wheel.thickness + 0.02f, wheel.rim);
            }
            c.FillCircle(centre, 0.07f, kShade);
        });
    }
    struct GlowPreview {
        const char* name;
        Color color;
    };
    static constexpr GlowPreview glows[] = {
        {"glow_blue", {0.2f, 0.6f, 1.0f, 1}},  {"glow_green", {0.2f, 1.0f, 0.3f, 1}},
        {"glow_pink", {1.0f, 0.2f, 0.7f, 1}},  {"glow_red", {1.0f, 0.15f, 0.1f, 1}},
        {"glow_amber", {1.0f, 0.6f, 0.1f, 1}}, {"glow_violet", {0.55f, 0.2f, 1.0f, 1}}};
    for (const GlowPreview& glow : glows) {
        atlas.Add(glow.name, kIcon, kIcon, 0, [glow](VectorCanvas& c) {
            // Goes from the largest disc to the smallest, so the stronger ones land on top. Ring 5
            // has radius 0.45 and alpha 0.2, ring 1 has radius 0.09 and alpha 0.84, which makes
            // the glow fade outwards.
            for (int ring = 5; ring >= 1; --ring) {
                Color shade = glow.color;
                shade.a = 0.2f + 0.16f * float(5 - ring);
                c.FillCircle({0.5f, 0.62f}, 0.09f * float(ring), shade);
            }
            c.FillRoundedRect(0.2f, 0.38f, 0.8f, 0.5f, 0.05f, kDark);
        });
    }
    atlas.Add("glow_none", kIcon, kIcon, 0, [](VectorCanvas& c) {
        c.StrokeCircle({0.5f, 0.5f}, 0.36f, 0.07f, kShade);
        c.StrokeLine({0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f, kShade);
    });
}

}  // namespace

// The groups do not use each other's sprites, and their names do not overlap.
void PaintInterfaceAtlas(SpriteAtlas& atlas) {
    Buttons(atlas);
    Collectables(atlas);
    Vehicle(atlas);
    Controls(atlas);
    WorkshopPreviews(atlas);
}

}  // namespace engine
