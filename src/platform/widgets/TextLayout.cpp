/*
 * Turns styled spans into positioned quads in three passes over shared buffers. Layout first
 * flattens the spans into a run of cells, then cuts that run into lines, and last emits glyph and
 * bar quads for the lines that the limits keep. Each pass reads what the one before stored, so
 * their order is fixed. Lines hold cell indices, not cells, so cells_ must stay unchanged from
 * breaking to emitting.
 */
#include "platform/widgets/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/Utf8.h"

namespace engine {
namespace {

// Both flags are tested together first, since either single test would also match bold italic.
Font::Style StyleOf(const Markup::Style& style) {
    if (style.bold && style.italic) return Font::Style::BoldItalic;
    if (style.bold) return Font::Style::Bold;
    if (style.italic) return Font::Style::Italic;
    return Font::Style::Regular;
}

}  // namespace

void TextLayout::BuildCells(const std::vector<Markup::Span>& spans, Font& font, int size) {
    cells_.clear();
    // Superscript and subscript use three quarters of the size, so 20 gives 15; the floor of 1
    // keeps tiny sizes valid.
    const int smallSize = std::max(1, static_cast<int>(std::lround(size * 0.75f)));
    for (const Markup::Span& span : spans) {
        const bool scripted = span.style.script != Markup::Script::Normal;
        const int cellSize = scripted ? smallSize : size;
        // One cell serves the whole span: style fields are set once, and the loop below overwrites
        // glyph, space and newline for each code point.
        Cell cell;
        cell.color = span.style.color;
        cell.colorTagged = span.style.colorTagged;
        cell.underline = span.style.underline;
        cell.strike = span.style.strike;
        // At size 20 a superscript rises 6 units and a subscript sinks 3.
        cell.shift = span.style.script == Markup::Script::Superscript ? size * 0.3f
                     : span.style.script == Markup::Script::Subscript ? -size * 0.15f
                                                                      : 0.0f;
        if (span.creditSymbol) {
            cell.glyph = font.GetCreditSymbol(cellSize);
            cells_.push_back(cell);
            continue;
        }
        const Font::Style style = StyleOf(span.style);
        for (size_t at = 0; at < span.text.size();) {
            const char32_t codepoint = utf8::Next(span.text, at);
            // Next has already moved `at` on, so skipping here still makes progress, and "\r\n"
            // yields a single break.
            if (codepoint == '\r') continue;
            cell.newline = codepoint == '\n';
            cell.space = codepoint == ' ' || codepoint == '\t';
            cell.glyph =
                cell.newline ? Font::Glyph{} : font.GetGlyph(cell.space ? U' ' : codepoint, cellSize, style);
            // A tab takes the space glyph and is four spaces wide wherever it stands; there are no
            // tab stops.
            if (codepoint == '\t') cell.glyph.advance *= 4;
            cells_.push_back(cell);
        }
    }
}

// Spacing counts between cells only: three cells of advance 10 with spacing 2 measure 3 * 12 - 2 =
// 34.
float TextLayout::LineWidth(size_t begin, size_t end, int spacingX) const {
    while (end > begin && cells_[end - 1].space) --end;  // trailing spaces take no room
    float width = 0;
    for (size_t i = begin; i < end; ++i) width += cells_[i].glyph.advance + static_cast<float>(spacingX);
    return end > begin ? width - static_cast<float>(spacingX) : 0.0f;
}

// Greedy wrapping over half-open cell ranges. With advances of 10, no spacing and maxWidth 40, "ab
// cd" overflows at d (40 + 10 > 40), so the line ends at the space and the next starts at c.
void TextLayout::BreakLines(const Settings& settings) {
    lines_.clear();
    size_t begin = 0;
    size_t lastSpace = SIZE_MAX;
    float x = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        if (cell.newline) {
            lines_.push_back({begin, i, 0});
            begin = i + 1;
            x = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // A space never starts a wrap itself. The `i > begin` test below keeps at least one cell
        // on a line, even one wider than maxWidth.
        if (cell.space) {
            lastSpace = i;
        } else if (settings.maxWidth > 0 && i > begin && x + cell.glyph.advance > settings.maxWidth) {
            // Wrap at the last space of the line, or inside a word too long for a line of its own.
            const bool atSpace = lastSpace != SIZE_MAX && lastSpace >= begin;
            lines_.push_back({begin, atSpace ? lastSpace : i, 0});
            begin = atSpace ? lastSpace + 1 : i;
            lastSpace = SIZE_MAX;
            x = 0;
            // The cells after the space move to the new line, so their advances are added up
            // again; in the example x becomes 10 for c before d is added.
            for (size_t j = begin; j < i; ++j)
                x += cells_[j].glyph.advance + static_cast<float>(settings.spacingX);
        }
        x += cell.glyph.advance + static_cast<float>(settings.spacingX);
    }
    // The last line is added even when it is empty, so empty text has one line and a final line
    // break opens another.
    lines_.push_back({begin, cells_.size(), 0});
    for (Line& line : lines_) line.width = LineWidth(line.begin, line.end, settings.spacingX);
}

// `y` is the middle of the bar. The white spot of the font's texture lets bars share the quad list
// with glyphs and take the cell's colour.
void TextLayout::EmitBar(const Cell& cell, float x0, float x1, float y, float thickness, Font& font) {
    quads_.push_back(
        {{x0, y - thickness / 2, x1 - x0, thickness}, font.whiteUv(), cell.color, cell.colorTagged, false});
}

void TextLayout::EmitLine(const Line& line, float baseline, const Settings& settings, Font& font) {
    float x = 0;
    const float size = static_cast<float>(settings.fontSize);
    const float thickness = std::max(1.0f, std::round(size / 14));
    for (size_t i = line.begin; i < line.end; ++i) {
        const Cell& cell = cells_[i];
        const Font::Glyph& glyph = cell.glyph;
        // A glyph without a bitmap adds no quad, yet x still advances and bars are still drawn, so
        // an underline runs on through it.
        if (glyph.width > 0 && glyph.height > 0) {
            const float y = baseline + cell.shift + glyph.top - static_cast<float>(glyph.height);
            quads_.push_back(
                {{x + glyph.left, y, static_cast<float>(glyph.width), static_cast<float>(glyph.height)},
                 glyph.uv,
                 cell.color,
                 cell.colorTagged,
                 glyph.colored});
        }
        const float next = x + glyph.advance + static_cast<float>(settings.spacingX);
        // Bars reach to the next cell's start, spacing included, so neighbouring bars join. Their
        // offsets use the full font size even in scripted cells.
        if (cell.underline) EmitBar(cell, x, next, baseline + cell.shift - size * 0.12f, thickness, font);
        if (cell.strike) EmitBar(cell, x, next, baseline + cell.shift + size * 0.3f, thickness, font);
        x = next;
    }
}

void TextLayout::Layout(const std::vector<Markup::Span>& spans, Font& font, const Settings& settings) {
    quads_.clear();
    BuildCells(spans, font, settings.fontSize);
    BreakLines(settings);

    const float ascender = font.Ascender(settings.fontSize);
    lineHeight_ =
        static_cast<int>(std::lround(ascender + font.Descender(settings.fontSize))) + settings.spacingY;
    size_t kept = lines_.size();
    if (settings.maxLines > 0) kept = std::min(kept, static_cast<size_t>(settings.maxLines));
    if (settings.maxHeight > 0) {
        // The last line needs no spacing below it, hence the added spacingY: with line height 24,
        // spacing 4 and maxHeight 68, (68 + 4) / 24 keeps 3 lines. One line is kept even if it is
        // too tall.
        const int fitting =
            static_cast<int>((settings.maxHeight + settings.spacingY) / std::max(1, lineHeight_));
        kept = std::min(kept, static_cast<size_t>(std::max(1, fitting)));
    }
    fits_ = kept == lines_.size();
    lineCount_ = static_cast<int>(kept);

    float widest = 0;
    for (size_t i = 0; i < kept; ++i) widest = std::max(widest, lines_[i].width);
    for (size_t i = 0; i < kept; ++i) {
        const size_t first = quads_.size();
        const float baseline = -ascender - static_cast<float>(i) * static_cast<float>(lineHeight_);
        EmitLine(lines_[i], baseline, settings, font);
        // Lines align within the widest kept line, not within maxWidth: a line of 60 beside one of
        // 100 moves 20 when centred. Only the quads from `first` on belong to this line.
        const float offset = std::round((widest - lines_[i].width) * settings.alignment);
        for (size_t q = first; q < quads_.size(); ++q) quads_[q].rect.x += offset;
    }
    size_ = {std::ceil(widest),
             static_cast<float>(std::max(0, lineCount_ * lineHeight_ - settings.spacingY))};
}

}  // namespace engine
