// Labels: text widgets with inline markup (see Markup.h) drawn with the interface font.
//
// Overflow decides how text and rectangle meet: ShrinkContent lowers the font size until the text
// fits the rectangle; ClampContent wraps at the width and drops the lines that do not fit;
// ResizeFreely sizes the rectangle to the text (no wrapping); ResizeHeight wraps at the width and
// sizes the height. Text is laid out as soon as it (or the size or font settings) changes, so
// `printedSize` and the rectangle are current right after setting it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/Markup.h"
#include "platform/widgets/TextLayout.h"
#include "platform/widgets/Widget.h"

namespace engine {

class Font;

class Label : public Widget {
public:
    enum class Alignment { Automatic, Left, Center, Right };
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

    Label();

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    // Automatic follows the pivot: left pivots align left, centred ones centre, right ones right.
    Alignment alignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    Overflow overflow() const { return overflow_; }
    void SetOverflow(Overflow overflow);
    // 0 = as many lines as fit.
    int maxLineCount() const { return maxLineCount_; }
    void SetMaxLineCount(int lines);
    // Markup is read when set (the default); otherwise the text is shown exactly as written.
    bool supportEncoding() const { return supportEncoding_; }
    void SetSupportEncoding(bool support);
    void SetSpacing(int x, int y);
    void SetFont(Font& font);
    Font& font() const { return *font_; }

    void SetDimensions(int width, int height) override;

    // The size the text takes, and the font size it was laid out at (smaller after shrinking).
    Vector2 printedSize() const { return layout_.size(); }
    int finalFontSize() const { return finalFontSize_; }
    int lineCount() const { return layout_.lineCount(); }

protected:
    void OnFill(std::vector<WidgetVertex>& out, float alpha) override;
    const Texture2D* texture() const override;

private:
    void ProcessText();
    float AlignmentFactor() const;
    void LayoutAt(int size, float maxWidth, float maxHeight);

    std::string text_;
    int fontSize_ = 20;
    Alignment alignment_ = Alignment::Automatic;
    Overflow overflow_ = Overflow::ShrinkContent;
    int maxLineCount_ = 0;
    bool supportEncoding_ = true;
    int spacingX_ = 0, spacingY_ = 0;
    Font* font_;

    Markup markup_;
    std::vector<Markup::Span> spans_;
    TextLayout layout_;
    int finalFontSize_ = 20;
    uint32_t atlasGeneration_ = 0;
    bool resizing_ = false;  // the label is sizing itself to its text
};

}  // namespace engine
