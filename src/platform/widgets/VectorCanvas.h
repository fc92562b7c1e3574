// A small anti-aliased rasteriser for drawing interface art at start-up. It paints into one cell of a
// texture; shape coordinates are fractions of the cell (0..1, x to the right, y downwards, as art is
// drawn), so an icon reads the same at any cell size. Shapes are blended over what is already there.
// The caller applies the texture when it has finished painting.
#pragma once

#include <initializer_list>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector.h"

namespace engine {

class Texture2D;

class VectorCanvas {
public:
    // The cell is in texture pixels from the bottom-left; the canvas never writes outside it.
    VectorCanvas(Texture2D& image, int cellX, int cellBottom, int cellWidth, int cellHeight);

    void FillRect(float x0, float y0, float x1, float y1, Color color);
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color);
    void FillCircle(Vector2 centre, float radius, Color color);
    void StrokeCircle(Vector2 centre, float radius, float thickness, Color color);
    // Even-odd filling, so a concave outline such as a star needs no triangulation.
    void FillPolygon(std::initializer_list<Vector2> points, Color color);
    // A line with round caps.
    void StrokeLine(Vector2 from, Vector2 to, float thickness, Color color);
    // Cut-outs: make what is under the shape transparent again.
    void EraseRect(float x0, float y0, float x1, float y1);
    void ErasePolygon(std::initializer_list<Vector2> points);

private:
    // Blends `color` over, or with `erase` cuts out, the pixels whose samples `inside` accepts.
    template <typename Inside>
    void Paint(float x0, float y0, float x1, float y1, Color color, bool erase, Inside inside);
    template <typename Inside>
    void Paint(float x0, float y0, float x1, float y1, Color color, Inside inside) {
        Paint(x0, y0, x1, y1, color, false, inside);
    }
    void Polygon(std::initializer_list<Vector2> points, Color color, bool erase);

    Texture2D& image_;
    int cellX_, cellBottom_, cellWidth_, cellHeight_;
};

}  // namespace engine
