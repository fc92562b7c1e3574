/*
 * Keeps a laid-out copy of a text and turns it into textured quads when the widget is drawn.
 * Setters ignore a value that changes nothing; otherwise they store it and run ProcessText, which
 * splits the text into spans, lays them out under the overflow rule and may resize the widget.
 * Drawing only offsets and colours the finished quads, unless the font's atlas has been reset
 * since the layout, in which case the layout is redone first.
 */
#include "platform/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/Font.h"

namespace engine {

Label::Label() : font_(&Font::Default()) {
    ProcessText();
}

void Label::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    ProcessText();
}

void Label::SetFontSize(int size) {
    size = std::clamp(size, 1, 256);
    if (size == fontSize_) return;
    fontSize_ = size;
    ProcessText();
}

void Label::SetAlignment(Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    ProcessText();
}

void Label::SetOverflow(Overflow overflow) {
    if (overflow == overflow_) return;
    overflow_ = overflow;
    ProcessText();
}

void Label::SetMaxLineCount(int lines) {
    lines = std::max(0, lines);
    if (lines == maxLineCount_) return;
    maxLineCount_ = lines;
    ProcessText();
}

void Label::SetSupportEncoding(bool support) {
    if (support == supportEncoding_) return;
    supportEncoding_ = support;
    ProcessText();
}

void Label::SetSpacing(int x, int y) {
    if (x == spacingX_ && y == spacingY_) return;
    spacingX_ = x;
    spacingY_ = y;
    ProcessText();
}

void Label::SetFont(Font& font) {
    if (&font == font_) return;
    font_ = &font;
    // Each font has its own atlas, so the widget's texture changes along with the font.
    TextureChanged();
    ProcessText();
}

void Label::SetDimensions(int width, int height) {
    const int oldWidth = width_, oldHeight = height_;
    Widget::SetDimensions(width, height);
    // Compares the stored sizes, so a call that changes neither costs no layout. The flag keeps
    // ProcessText's own resizing from starting another layout through this override.
    if (!resizing_ && (width_ != oldWidth || height_ != oldHeight)) ProcessText();
}

float Label::AlignmentFactor() const {
    switch (alignment_) {
        case Alignment::Left:
            return 0;
        case Alignment::Center:
            return 0.5f;
        case Alignment::Right:
            return 1;
        case Alignment::Automatic:
            break;
    }
    return pivotOffset().x;
}

// A limit of 0 means that direction is unbounded.
void Label::LayoutAt(int size, float maxWidth, float maxHeight) {
    TextLayout::Settings settings;
    settings.fontSize = size;
    settings.maxWidth = maxWidth;
    settings.maxHeight = maxHeight;
    settings.maxLines = maxLineCount_;
    settings.spacingX = spacingX_;
    settings.spacingY = spacingY_;
    settings.alignment = AlignmentFactor();
    layout_.Layout(spans_, *font_, settings);
    finalFontSize_ = size;
}

void Label::ProcessText() {
    // Noted before the layout, which may itself fill and reset the atlas. The numbers then differ,
    // and the next OnFill lays the text out again.
    atlasGeneration_ = font_->atlasGeneration();
    if (supportEncoding_) {
        markup_.Parse(text_, Color::white, spans_);
    } else {
        spans_.clear();
        if (!text_.empty()) spans_.push_back({text_, Markup::Style{Color::white}, false});
    }
    const float width = static_cast<float>(width_), height = static_cast<float>(height_);
    switch (overflow_) {
        case Overflow::ResizeFreely:
            LayoutAt(fontSize_, 0, 0);
            resizing_ = true;
            // Rounds up so the rectangle is not smaller than the text: 100.2 becomes 101.
            Widget::SetDimensions(static_cast<int>(std::ceil(layout_.size().x)),
                                  static_cast<int>(std::ceil(layout_.size().y)));
            resizing_ = false;
            break;
        case Overflow::ResizeHeight:
            LayoutAt(fontSize_, width, 0);
            resizing_ = true;
            Widget::SetDimensions(width_, static_cast<int>(std::ceil(layout_.size().y)));
            resizing_ = false;
            break;
        case Overflow::ClampContent:
            LayoutAt(fontSize_, width, height);
            break;
        case Overflow::ShrinkContent:
            // Tries one size after another, with a full layout each time, and accepts size 1 even
            // if the text still does not fit. A single-line label is laid out without wrapping, so
            // a line that is too long shows up as excess width and leads to a smaller size.
            for (int size = fontSize_; size >= 1; --size) {
                LayoutAt(size, maxLineCount_ == 1 ? 0 : width, 0);
                const Vector2 printed = layout_.size();
                if (size == 1 || (layout_.fits() && printed.y <= height && printed.x <= width)) break;
            }
            break;
    }
    MarkAsChanged();
}

const Texture2D* Label::texture() const {
    return &font_->atlas();
}

void Label::OnFill(std::vector<WidgetVertex>& out, float alpha) {
    // A full glyph atlas starts over; every label lays its text out again against the new atlas.
    if (atlasGeneration_ != font_->atlasGeneration()) ProcessText();
    const Vector2 offset = pivotOffset();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // With width 200, printed width 80 and both pivot and alignment at 0.5, left becomes -100 + 60
    // = -40.
    const Vector2 printed = layout_.size();
    // The block sits inside the rectangle by the alignment across and by the pivot vertically.
    const float left = -offset.x * w + std::round((w - printed.x) * AlignmentFactor());
    // With height 40, printed height 20 and a pivot of 0.5, this gives -20 + 40 - 10 = 10, so the
    // block runs from 10 down to -10.
    const float top = -offset.y * h + h - std::round((h - printed.y) * (1 - offset.y));
    const Color tint = color();
    for (const TextLayout::Quad& quad : layout_.quads()) {
        // Symbols keep their own colours, tagged text its tag's colour, the rest the label's colour.
        Color c =
            quad.colored ? Color::white : (quad.colorTagged ? quad.color : Color{tint.r, tint.g, tint.b, 1});
        // The label colour's own alpha was replaced by 1 above, so its fading comes from `alpha`
        // alone.
        c.a *= alpha;
        AddQuad(out, left + quad.rect.x, top + quad.rect.y, left + quad.rect.x + quad.rect.width,
                top + quad.rect.y + quad.rect.height, quad.uv, Color32::FromColor(c));
    }
}

}  // namespace engine
