/*
 * Appends JSON to one string, with a single flag that says whether the next item needs a comma.
 * Keys and values place the comma through Separate; a key or an opening bracket clears the flag
 * and a closing bracket sets it. No nesting stack is needed, since a container that was just
 * closed is itself an item of the one around it. Balanced brackets and a value after each key are
 * up to the caller.
 */
#include "platform/engine/TraceLine.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace engine {

void TraceLine::Begin() {
    text_.clear();
    text_.push_back('{');
    needsComma_ = false;
}

void TraceLine::End() {
    text_.append("}\n");
    needsComma_ = false;
}

void TraceLine::Separate() {
    if (needsComma_) text_.push_back(',');
    needsComma_ = true;
}

TraceLine& TraceLine::Key(std::string_view name) {
    // String escapes the name and places the comma before it; the flag is then cleared so that the
    // value follows the colon directly.
    String(name);
    text_.push_back(':');
    needsComma_ = false;
    return *this;
}

namespace {
// Appends `value` in `format`, or null for a number that is not finite.
template <typename Number>
void AppendNumber(std::string& text, const char* format, Number value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        text.append("null");
        return;
    }
    fmt::format_to(std::back_inserter(text), fmt::runtime(format), value);
}
}  // namespace

void TraceLine::Number(double value) {
    Separate();
    AppendNumber(text_, "{}", value);
}

// Separate from the double version because widening first would print 0.1f as 0.10000000149011612
// instead of 0.1.
void TraceLine::Number(float value) {
    Separate();
    AppendNumber(text_, "{}", value);
}

void TraceLine::Seconds(double value) {
    Separate();
    const size_t start = text_.size();
    // Six decimals are always printed, so trimming zeros stops at the point at the latest:
    // 1.250000 becomes 1.25, 100.000000 becomes 100.
    AppendNumber(text_, "{:.6f}", value);
    if (!std::isfinite(value)) return;
    while (text_.back() == '0') text_.pop_back();
    if (text_.back() == '.') text_.pop_back();
    // A tiny negative such as -0.0000001 rounds to -0.000000 and trims to "-0"; dropping the sign
    // makes it the same text as zero.
    if (text_.compare(start, std::string::npos, "-0") == 0) text_.erase(start, 1);
}

void TraceLine::Int(int64_t value) {
    Separate();
    fmt::format_to(std::back_inserter(text_), "{}", value);
}

void TraceLine::Bool(bool value) {
    Separate();
    text_.append(value ? "true" : "false");
}

void TraceLine::Null() {
    Separate();
    text_.append("null");
}

void TraceLine::String(std::string_view value) {
    Separate();
    text_.push_back('"');
    for (const char c : value) {
        switch (c) {
            case '"':
                text_.append("\\\"");
                break;
            case '\\':
                text_.append("\\\\");
                break;
            case '\n':
                text_.append("\\n");
                break;
            case '\r':
                text_.append("\\r");
                break;
            case '\t':
                text_.append("\\t");
                break;
            default:
                // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for
                // control characters without the cast; they are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    fmt::format_to(std::back_inserter(text_), "\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    text_.push_back(c);
                }
        }
    }
    text_.push_back('"');
}

void TraceLine::Numbers(std::span<const float> values) {
    BeginArray();
    for (const float value : values) Number(value);
    EndArray();
}

void TraceLine::BeginObject() {
    Separate();
    text_.push_back('{');
    needsComma_ = false;
}

void TraceLine::EndObject() {
    text_.push_back('}');
    needsComma_ = true;
}

void TraceLine::BeginArray() {
    Separate();
    text_.push_back('[');
    needsComma_ = false;
}

void TraceLine::EndArray() {
    text_.push_back(']');
    needsComma_ = true;
}

}  // namespace engine
