/*
 * Turns marked-up text into a list of styled spans in one left-to-right scan. The parser keeps a
 * stack of colours with the base colour at the bottom and one open-tag counter per style; ApplyTag
 * changes them, and the style of a new span is read from them. Text gathers in a run that is
 * emitted when a tag or a credit token ends it. For "a[b]c" the result is a plain "a" and a bold
 * "c".
 */
#include "platform/widgets/Markup.h"

#include <algorithm>

namespace engine {
namespace {

constexpr std::string_view kCreditToken = ":credit:";
constexpr size_t kLongestTag = 10;  // "[RRGGBBAA]"

// Folds ASCII capitals in `a` only, so `b` has to be passed in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Counts one level in or out; a closing tag with nothing open is accepted and changes nothing.
void Step(int& depth, bool closing) {
    depth = closing ? std::max(0, depth - 1) : depth + 1;
}

}  // namespace

bool Markup::ApplyTag(std::string_view name) {
    if (name == "-") {
        // The base colour stays at the bottom, so a surplus [-] is swallowed and colors_.back()
        // remains valid.
        if (colors_.size() > 1) colors_.pop_back();
        return true;
    }
    if (auto color = ColorFromHex(name)) {
        colors_.push_back(*color);
        return true;
    }
    const bool closing = !name.empty() && name.front() == '/';
    const std::string_view bare = closing ? name.substr(1) : name;
    if (EqualsIgnoringCase(bare, "b"))
        Step(bold_, closing);
    else if (EqualsIgnoringCase(bare, "i"))
        Step(italic_, closing);
    else if (EqualsIgnoringCase(bare, "u"))
        Step(underline_, closing);
    else if (EqualsIgnoringCase(bare, "s"))
        Step(strike_, closing);
    else if (EqualsIgnoringCase(bare, "sup"))
        Step(superscript_, closing);
    else if (EqualsIgnoringCase(bare, "sub"))
        Step(subscript_, closing);
    else
        return false;
    return true;
}

void Markup::Parse(std::string_view text, Color baseColor, std::vector<Span>& out) {
    out.clear();
    colors_.clear();
    colors_.push_back(baseColor);
    bold_ = italic_ = underline_ = strike_ = superscript_ = subscript_ = 0;

    const auto style = [&] {
        Style s;
        s.color = colors_.back();
        s.colorTagged = colors_.size() > 1;
        s.bold = bold_ > 0;
        s.italic = italic_ > 0;
        s.underline = underline_ > 0;
        s.strike = strike_ > 0;
        s.script =
            superscript_ > 0 ? Script::Superscript : (subscript_ > 0 ? Script::Subscript : Script::Normal);
        return s;
    };
    size_t runStart = 0;
    const auto flush = [&](size_t end) {
        if (end > runStart) out.push_back({text.substr(runStart, end - runStart), style(), false});
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            const size_t close = text.find(']', i + 1);
            // Both brackets count towards the limit: in "[RRGGBBAA]" the closing one is 9 past the
            // opening one, the furthest allowed.
            if (close != std::string_view::npos && close - i <= kLongestTag - 1) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                // The run before the tag keeps the style it was written in.
                const Style before = style();
                // A refused name changes no state and the scan moves on by one character, so in
                // "[[b]" the second bracket still opens a tag.
                if (name.find('[') == std::string_view::npos && ApplyTag(name)) {
                    if (i > runStart) out.push_back({text.substr(runStart, i - runStart), before, false});
                    i = close + 1;
                    runStart = i;
                    continue;
                }
            }
        } else if (text[i] == ':' && text.substr(i, kCreditToken.size()) == kCreditToken) {
            flush(i);
            // The symbol's span has no text but carries the style in force, so enclosing tags
            // apply to it too.
            out.push_back({{}, style(), true});
            i += kCreditToken.size();
            runStart = i;
            continue;
        }
        ++i;
    }
    flush(text.size());
}

}  // namespace engine
