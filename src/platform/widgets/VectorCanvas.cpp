/*
 * Rasterises shapes by supersampling. Each shape method supplies a bounding box and a test for
 * whether a point lies inside, both in cell fractions; Paint samples the pixels under the box,
 * counts the hits and blends or erases by that share. Pixels are read and written back one by one,
 * so later shapes cover or cut earlier ones and the order of calls matters.
 */
#include "platform/widgets/VectorCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Texture2D.h"

namespace engine {
namespace {

constexpr int kSamples = 4;  // per axis: 16 coverage samples per pixel

// Blends with straight alpha, so the weighted colours are divided by the resulting alpha. Opaque
// red at half coverage over a clear pixel stays full red with alpha 0.5. A result without alpha
// returns early, which avoids dividing by zero.
Color32 BlendOver(Color32 dst, Color src, float coverage) {
    const float sa = src.a * coverage;
    const Color d = dst.ToColor();
    const float outA = sa + d.a * (1 - sa);
    if (outA <= 0) return {0, 0, 0, 0};
    const auto channel = [&](float s, float dc) { return (s * sa + dc * d.a * (1 - sa)) / outA; };
    return Color32::FromColor({channel(src.r, d.r), channel(src.g, d.g), channel(src.b, d.b), outA});
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    const float lengthSquared = Vector2::Dot(ab, ab);
    // Clamping keeps the nearest point on the segment, so beyond an end the distance is to that
    // end point, which gives lines their round caps. A segment of no length acts as a point.
    const float t = lengthSquared > 0 ? Mathf::Clamp01(Vector2::Dot(ap, ab) / lengthSquared) : 0.0f;
    const float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The canvas keeps a reference, so the texture must outlive it.
VectorCanvas::VectorCanvas(Texture2D& image, int cellX, int cellBottom, int cellWidth, int cellHeight)
    : image_(image), cellX_(cellX), cellBottom_(cellBottom), cellWidth_(cellWidth), cellHeight_(cellHeight) {}

// Visits the pixels under the bounding box (cell fractions) and blends `color` by the share of the
// pixel's samples that `inside(x, y)` accepts (sample positions in cell fractions).
template <typename Inside>
void VectorCanvas::Paint(float x0, float y0, float x1, float y1, Color color, bool erase, Inside inside) {
    // Rounding outwards takes in partly covered pixels: in a cell 64 wide, 0.1 to 0.9 visits
    // pixels 6 to 57. Clamping to the cell keeps shapes that overhang from painting its
    // neighbours.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * cellWidth_)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * cellHeight_)));
    const int px1 = std::min(cellWidth_, static_cast<int>(std::ceil(x1 * cellWidth_)));
    const int py1 = std::min(cellHeight_, static_cast<int>(std::ceil(y1 * cellHeight_)));
    for (int py = py0; py < py1; ++py) {
        for (int px = px0; px < px1; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis,
                    // evenly spaced about its centre.
                    const float x = (px + (sx + 0.5f) / kSamples) / cellWidth_;
                    const float y = (py + (sy + 0.5f) / kSamples) / cellHeight_;
                    if (inside(x, y)) ++hits;
                }
            }
            if (hits == 0) continue;
            // Art runs downwards; the texture's rows run up from the bottom.
            const int x = cellX_ + px, y = cellBottom_ + cellHeight_ - 1 - py;
            const float coverage = static_cast<float>(hits) / (kSamples * kSamples);
            Color32 pixel = image_.GetPixel(x, y);
            if (erase) {
                // Erasing scales the alpha and leaves the colour channels: alpha 200 with 8 of 16
                // hits becomes 100.
                pixel.a = static_cast<uint8_t>(Mathf::RoundToInt(pixel.a * (1 - coverage)));
            } else {
                pixel = BlendOver(pixel, color, coverage);
            }
            image_.SetPixel(x, y, pixel);
        }
    }
}

void VectorCanvas::FillRect(float x0, float y0, float x1, float y1, Color color) {
    // The half-open test gives a sample on an edge shared by two rectangles to just one of them.
    Paint(x0, y0, x1, y1, color, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void VectorCanvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color) {
    // Radius is a fraction of the cell width; corners stay round on non-square cells.
    const float rx = radius, ry = radius * cellWidth_ / static_cast<float>(cellHeight_);
    Paint(x0, y0, x1, y1, color, [&](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // Measures from the nearest point of the rectangle inset by the radius, so only the
        // corners are rounded. The radius must be above 0 and at most half of each side, as
        // std::clamp needs ordered bounds.
        const float cx = std::clamp(x, x0 + rx, x1 - rx), cy = std::clamp(y, y0 + ry, y1 - ry);
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    });
}

// The radius is a cell fraction on both axes, so the circle is round only in a square cell.
void VectorCanvas::FillCircle(Vector2 centre, float radius, Color color) {
    Paint(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius, color,
          [&](float x, float y) {
              const float dx = x - centre.x, dy = y - centre.y;
              return dx * dx + dy * dy <= radius * radius;
          });
}

void VectorCanvas::StrokeCircle(Vector2 centre, float radius, float thickness, Color color) {
    // The stroke straddles the radius: 0.4 with thickness 0.1 covers 0.35 to 0.45.
    const float outer = radius + thickness / 2, inner = radius - thickness / 2;
    Paint(centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer, color,
          [&](float x, float y) {
              const float dx = x - centre.x, dy = y - centre.y, d2 = dx * dx + dy * dy;
              return d2 <= outer * outer && d2 >= inner * inner;
          });
}

void VectorCanvas::FillPolygon(std::initializer_list<Vector2> points, Color color) {
    Polygon(points, color, false);
}

void VectorCanvas::ErasePolygon(std::initializer_list<Vector2> points) {
    Polygon(points, {}, true);
}

void VectorCanvas::EraseRect(float x0, float y0, float x1, float y1) {
    Paint(x0, y0, x1, y1, {}, true, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void VectorCanvas::Polygon(std::initializer_list<Vector2> points, Color color, bool erase) {
    if (points.size() < 3) return;
    // The box starts inside out, so points within the cell replace both limits.
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (Vector2 p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const Vector2* begin = points.begin();
    const size_t count = points.size();
    Paint(x0, y0, x1, y1, color, erase, [&](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const Vector2 a = begin[i], b = begin[j];
            // Counts the edges crossed to the right of the sample; an odd count is inside.
            // Comparing both ends with the same strict test counts a shared corner once and skips
            // level edges, which would divide by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    });
}

void VectorCanvas::StrokeLine(Vector2 from, Vector2 to, float thickness, Color color) {
    const float half = thickness / 2;
    // The box grows by half the thickness on every side to make room for the caps.
    Paint(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half, std::max(from.x, to.x) + half,
          std::max(from.y, to.y) + half, color, [&](float x, float y) {
              return DistanceToSegment({x, y}, from, to) <= half;
          });
}

}  // namespace engine
