// Lays styled spans out as glyph quads: line breaks, word wrapping at a width, a line limit,
// horizontal alignment, superscript and subscript, underline and strike-through bars. Coordinates are
// UI units with the origin at the top-left of the text block, y up (so every line lies below 0).
// The layout keeps its buffers between runs, so laying a changing text out again allocates nothing
// once warm.
#pragma once

#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Markup.h"

namespace engine {

class TextLayout {
public:
    struct Settings {
        int fontSize = 20;
        float maxWidth = 0;   // wrap lines longer than this; 0 = only explicit line breaks
        int maxLines = 0;     // 0 = no limit; further lines are dropped
        float maxHeight = 0;  // 0 = no limit; lines that would end below it are dropped
        int spacingX = 0, spacingY = 0;
        float alignment = 0;  // 0 = left, 0.5 = centred, 1 = right
    };

    struct Quad {
        Rect rect;  // x, y of the bottom-left corner, width, height
        Rect uv;
        Color color;
        bool colorTagged = false;  // the colour comes from a colour tag
        bool colored = false;      // keeps its own colours (the credit symbol)
    };

    void Layout(const std::vector<Markup::Span>& spans, Font& font, const Settings& settings);

    const std::vector<Quad>& quads() const { return quads_; }
    // Width of the widest line and height of all lines kept.
    Vector2 size() const { return size_; }
    int lineCount() const { return lineCount_; }
    // False when lines were dropped by maxLines or maxHeight.
    bool fits() const { return fits_; }

private:
    struct Cell {
        Font::Glyph glyph;
        Color color;
        bool colorTagged = false;
        float shift = 0;  // baseline offset for superscript and subscript
        bool space = false, newline = false, underline = false, strike = false;
    };
    struct Line {
        size_t begin, end;
        float width;
    };

    void BuildCells(const std::vector<Markup::Span>& spans, Font& font, int size);
    void BreakLines(const Settings& settings);
    void EmitLine(const Line& line, float baseline, const Settings& settings, Font& font);
    void EmitBar(const Cell& cell, float x0, float x1, float y, float thickness, Font& font);
    float LineWidth(size_t begin, size_t end, int spacingX) const;

    std::vector<Cell> cells_;
    std::vector<Line> lines_;
    std::vector<Quad> quads_;
    Vector2 size_;
    int lineCount_ = 0;
    int lineHeight_ = 0;
    bool fits_ = true;
};

}  // namespace engine
