// The inline markup of label texts.
//   [RRGGBB] [RRGGBBAA]   a colour (hex digits in either case), until the matching [-]; colours nest
//   [b] [i] [u] [s]       bold, italic, underline, strike-through, until [/b] [/i] [/u] [/s]
//   [sup] [sub]           superscript, subscript, until [/sup] [/sub]
//   :credit:              the credit symbol
// Tag names may be written in any case ("[SUP]" ... "[/sup]"). Anything else in brackets (unknown
// names, a wrong number of hex digits, a bracket that is never closed) is ordinary text and is shown.
// A markup colour replaces the label's colour; the label's alpha still applies to it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

namespace engine {

class Markup {
public:
    enum class Script : uint8_t { Normal, Superscript, Subscript };

    struct Style {
        Color color;
        bool colorTagged = false;  // the colour comes from a colour tag, not from the base colour
        bool bold = false, italic = false, underline = false, strike = false;
        Script script = Script::Normal;
    };

    struct Span {
        std::string_view text;  // a piece of the source without tags; empty for the credit symbol
        Style style;
        bool creditSymbol = false;
    };

    // Splits `text` into styled spans, in order; `baseColor` is the colour outside colour tags. The
    // spans point into `text`. `out` is cleared first and its capacity reused, as is the parser's own
    // state, so re-parsing a changing text allocates nothing once warm.
    void Parse(std::string_view text, Color baseColor, std::vector<Span>& out);

private:
    // Applies the tag between the brackets; false when it is not a tag (then it is text).
    bool ApplyTag(std::string_view name);

    std::vector<Color> colors_;
    int bold_ = 0, italic_ = 0, underline_ = 0, strike_ = 0, superscript_ = 0, subscript_ = 0;
};

}  // namespace engine
