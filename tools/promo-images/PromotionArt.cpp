/*
 * Draws the promotion pictures in code and packs them as PNG data. Set walks a table of recipes,
 * calls Draw once for a still or once for each frame of an animation, and passes the pixels to
 * ApngWriter. Draw paints from back to front, so later shapes cover earlier ones. The shapes of
 * Canvas all end in Put, which clips, so they may run over the picture's edges. No clock or random
 * number is involved: the same recipe gives the same pixels.
 */
#include "PromotionArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace promoimages {
namespace {

// Has no alpha, because Canvas makes each pixel it writes opaque.
struct Colour {
    uint8_t r, g, b;
};

// The sky runs from skyTop to skyBottom; accent is shared by the sun, the rider and the play
// button.
struct Palette {
    Colour skyTop, skyBottom, bike, accent;
};

constexpr std::array<Palette, 4> kPalettes = {{
    {{20, 40, 110}, {240, 120, 60}, {220, 30, 40}, {255, 220, 80}},
    {{10, 90, 120}, {140, 220, 210}, {30, 30, 35}, {255, 255, 255}},
    {{60, 20, 90}, {230, 80, 160}, {250, 200, 30}, {90, 240, 255}},
    {{15, 60, 30}, {170, 220, 120}, {40, 90, 220}, {250, 250, 250}},
}};

// A 5 x 7 pixel font for the titles: each row of a glyph is five bits, the leftmost the highest.
struct Glyph {
    char letter;
    std::array<uint8_t, 7> rows;
};

// The first row of T is 31, binary 11111, its bar; the six rows of 4, binary 00100, are its stem.
// F, J, M, Q, V, W and Z are absent, as are lower case and digits, so a new title using them needs
// new glyphs or shows gaps.
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'G', {14, 17, 16, 23, 17, 17, 15}},
    {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},
};

const Glyph* FindGlyph(char letter) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;  // a space, or a letter no title uses
}

uint8_t Mix(uint8_t a, uint8_t b, float t) {
    // b - a is computed as int, so fading to a darker value does not wrap. Mix(20, 240, 0.5) gives
    // 130, and t outside 0..1 gives the nearer end.
    return static_cast<uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0f, 1.0f)));
}

// Borrows the image, which must outlive the canvas and already have its pixels allocated.
class Canvas {
public:
    explicit Canvas(RgbaImage& image) : image_(image) {}

    void Put(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
        // Four bytes per pixel, row after row: in a picture 256 wide, (3, 2) starts at byte (2 *
        // 256 + 3) * 4 = 2060.
        uint8_t* p = &image_.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image_.width) +
                                     static_cast<size_t>(x)) *
                                    4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    void Disc(float cx, float cy, float radius, Colour c, float hole = 0) {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius) + 1; ++y) {
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius) + 1; ++x) {
                // Measured from the pixel's centre, hence the 0.5. A hole above 0 leaves the
                // middle untouched and makes a ring.
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d <= radius && d >= hole) Put(x, y, c);
            }
        }
    }
    // x1 and y1 are excluded, so boxes that share an edge do not overlap, and reversed bounds draw
    // nothing.
    void Box(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, c);
    }
    // A rectangle with round ends, as wide as it is long minus its height.
    void Pill(float x0, float y0, float x1, float y1, Colour c) {
        const float radius = (y1 - y0) / 2;
        // The line's discs reach one radius past its ends, so the ends are drawn in by that much
        // to stay within x0..x1.
        Line(x0 + radius, y0 + radius, x1 - radius, y0 + radius, radius * 2, c);
    }
    static int TextWidth(std::string_view text, int scale) {
        // Five columns and a gap for each letter, without the last gap: "PLAY" at scale 2 is 4 *
        // 12 - 2 = 46 wide. Empty text gives a negative width, which Draw guards against.
        return static_cast<int>(text.size()) * 6 * scale - scale;
    }
    // Text centred on (cx, top), each font pixel `scale` pixels wide, with a shadow one pixel down.
    void Text(std::string_view text, int cx, int top, int scale, Colour c, Colour shadow) {
        int x = cx - TextWidth(text, scale) / 2;
        for (char letter : text) {
            if (const Glyph* glyph = FindGlyph(letter)) {
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 5; ++column) {
                        // Column 0 tests bit 16, the leftmost, and column 4 tests bit 1.
                        if (!(glyph->rows[static_cast<size_t>(row)] & (16 >> column))) continue;
                        const int px = x + column * scale, py = top + row * scale;
                        // The shadow reaches one pixel into the cells to the right and below.
                        // Those are drawn later and cover it where they are set, so the loops must
                        // keep running upwards or shadows would cut into the letters.
                        Box(px + std::max(1, scale / 2), py + std::max(1, scale / 2), px + scale + 1,
                            py + scale + 1, shadow);
                        Box(px, py, px + scale, py + scale, c);
                    }
            }
            // Also runs when there is no glyph, which is what makes a space as wide as a letter.
            x += 6 * scale;
        }
    }
    void Line(float x0, float y0, float x1, float y1, float width, Colour c) {
        // One more than the whole length, so neighbouring discs lie at most a pixel apart and a
        // line of no length does not divide by zero. A length of 10 gives 11 steps and 12 discs.
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
        }
    }

private:
    RgbaImage& image_;
};

}  // namespace

RgbaImage PromotionArt::Draw(int width, int height, int palette, float progress, std::string_view title) {
    // The modulo keeps the index inside the table: palette 5 picks entry 1.
    const Palette& colours = kPalettes[static_cast<size_t>(palette) % kPalettes.size()];
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    Canvas canvas(image);
    const int horizon = height * 7 / 10;
    for (int y = 0; y < height; ++y) {
        // Reaches 1 at the horizon, where the sky has become skyBottom; the rows from there down
        // are road.
        const float t = static_cast<float>(y) / static_cast<float>(horizon);
        const Colour sky{Mix(colours.skyTop.r, colours.skyBottom.r, t),
                         Mix(colours.skyTop.g, colours.skyBottom.g, t),
                         Mix(colours.skyTop.b, colours.skyBottom.b, t)};
        for (int x = 0; x < width; ++x) canvas.Put(x, y, y < horizon ? sky : Colour{45, 45, 50});
    }
    // A tenth of the shorter side, 25.6 in a 256 x 512 picture. The scene's shapes are sized by
    // it, so a tall picture does not stretch them.
    const float unit = static_cast<float>(std::min(width, height)) / 10.0f;
    canvas.Disc(width * 0.8f, horizon * 0.34f, unit * 0.9f, colours.accent);  // the sun, above the rider
    // A city skyline on the horizon, the same for every frame.
    const Colour skyline{Mix(colours.skyTop.r, 0, 0.4f), Mix(colours.skyTop.g, 0, 0.4f),
                         Mix(colours.skyTop.b, 0, 0.4f)};
    for (int block = 0, x0 = 0; x0 < width; ++block) {
        // The remainders vary the blocks without random numbers: widths run through 0.8, 1.4, 2.0,
        // 1.1 and 1.7 units, heights through 0.8, 2.15, 1.7 and 1.25, so the pattern repeats only
        // after 20 blocks.
        const int blockWidth = static_cast<int>(unit * (0.8f + 0.3f * static_cast<float>(block * 7 % 5)));
        const int blockHeight = static_cast<int>(unit * (0.8f + 0.45f * static_cast<float>(block * 3 % 4)));
        // One pixel narrower than its share, which leaves a thin gap between blocks.
        canvas.Box(x0, horizon - blockHeight, x0 + blockWidth - 1, horizon, skyline);
        x0 += blockWidth;
    }
    for (int x = 0; x < width; x += static_cast<int>(unit * 1.5f)) {  // lane marks
        canvas.Line(static_cast<float>(x), horizon + unit, x + unit * 0.7f, horizon + unit, unit * 0.2f,
                    {230, 230, 230});
    }
    // The bike: two wheels, a frame and a rider leaning forward.
    const float x = -unit * 2 + (width + unit * 4) * progress;
    const float wheelY = static_cast<float>(horizon) - unit * 0.2f;
    const float wheel = unit * 0.9f;
    const Colour tyre{15, 15, 15};
    canvas.Disc(x - unit * 1.4f, wheelY, wheel, tyre, wheel * 0.55f);
    canvas.Disc(x + unit * 1.4f, wheelY, wheel, tyre, wheel * 0.55f);
    canvas.Line(x - unit * 1.4f, wheelY, x, wheelY - unit * 1.2f, unit * 0.35f, colours.bike);
    canvas.Line(x, wheelY - unit * 1.2f, x + unit * 1.4f, wheelY, unit * 0.35f, colours.bike);
    canvas.Line(x - unit * 0.6f, wheelY - unit * 1.3f, x + unit * 0.9f, wheelY - unit * 1.5f, unit * 0.5f,
                colours.bike);
    canvas.Line(x - unit * 0.3f, wheelY - unit * 1.6f, x + unit * 0.4f, wheelY - unit * 2.6f, unit * 0.4f,
                colours.accent);
    canvas.Disc(x + unit * 0.6f, wheelY - unit * 2.9f, unit * 0.4f, colours.accent);

    // The game's name across the top and a play button on the road.
    const Colour white{250, 250, 250}, shade{20, 20, 30};
    // The largest whole scale that keeps the title within 88% of the width, held to 1..5. "HARBOUR
    // RUN" is 65 wide at scale 1, so a width of 256 gives 225 / 65 = 3. The max keeps an empty
    // title from giving a negative divisor.
    const int scale = std::clamp(width * 88 / 100 / std::max(1, Canvas::TextWidth(title, 1)), 1, 5);
    canvas.Text(title, width / 2, height / 20, scale, white, shade);
    const int buttonScale = std::max(2, scale);
    // Five font pixels of room on each side of the word. At scale 3 that is 69 + 30 = 99 wide and
    // 33 high, the height being 7 font rows with 2 above and 2 below.
    const float buttonWidth = static_cast<float>(Canvas::TextWidth("PLAY", buttonScale) + 10 * buttonScale);
    const float buttonHeight = static_cast<float>(11 * buttonScale);
    const float buttonX = width - buttonWidth - unit * 0.4f;
    // Of the road's height left over by the button, 30% goes below it and 70% above.
    const float buttonY = height - buttonHeight - (height - horizon - buttonHeight) * 0.3f;
    canvas.Pill(buttonX, buttonY, buttonX + buttonWidth, buttonY + buttonHeight, colours.accent);
    // The shadow has the button's own colour, so it does not show.
    canvas.Text("PLAY", static_cast<int>(buttonX + buttonWidth / 2),
                static_cast<int>(buttonY) + 2 * buttonScale, buttonScale, shade, colours.accent);
    return image;
}

// Returns the pictures in the table's order, drawing them anew on each call.
std::vector<PromotionImage> PromotionArt::Set() {
    struct Recipe {
        const char* fileName;
        int width, height, frames, palette;
        const char* title;  // the game the dev server's catalogues show the image for
    };
    // The frame count, not the file name, decides between a still and an animation.
    static constexpr Recipe kRecipes[] = {
        {"square-1.png", 256, 256, 1, 0, "HARBOUR RUN"},
        {"square-2.png", 300, 300, 1, 1, "SKYLINE STUNTS"},
        {"square-3.png", 512, 512, 1, 2, "RALLY X"},
        {"square-4.png", 250, 250, 1, 3, "NIGHT RIDER"},
        {"tall-1.png", 256, 512, 1, 1, "HARBOUR RUN"},
        {"tall-2.png", 240, 400, 1, 2, "RALLY X"},
        {"square-1-anim.png", 256, 256, 6, 0, "HARBOUR RUN"},
        {"square-2-anim.png", 200, 200, 4, 2, "NIGHT RIDER"},
        {"tall-1-anim.png", 256, 512, 5, 3, "HARBOUR RUN"},
    };
    std::vector<PromotionImage> set;
    for (const Recipe& recipe : kRecipes) {
        PromotionImage image{recipe.fileName, recipe.width, recipe.height, recipe.frames, {}};
        // A still shows the bike halfway across.
        if (recipe.frames == 1) {
            image.png = ApngWriter::EncodeStill(
                Draw(recipe.width, recipe.height, recipe.palette, 0.5f, recipe.title));
        } else {
            std::vector<AnimationFrame> frames;
            // Progress is i / frames and never reaches 1: six frames run from 0 to 5/6, and the
            // loop then starts again at 0. Each frame is a full repaint, since the writer stores
            // whole canvases.
            for (int i = 0; i < recipe.frames; ++i) {
                // Uneven frame times: 0.1 s, then 0.2 s, and so on.
                frames.push_back(
                    {Draw(recipe.width, recipe.height, recipe.palette,
                          static_cast<float>(i) / static_cast<float>(recipe.frames), recipe.title),
                     static_cast<uint16_t>(1 + i % 2), 10});
            }
            image.png = ApngWriter::EncodeAnimated(frames);
        }
        set.push_back(std::move(image));
    }
    return set;
}

}  // namespace promoimages
