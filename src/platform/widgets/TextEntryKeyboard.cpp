/*
 * Holds the text of an on-screen entry session and edits it until it is submitted or cancelled.
 * Open replaces the session that was showing, and Type filters input by layout and length. Submit
 * and Cancel only set the status; the text stays readable.
 */
#include "platform/widgets/TextEntryKeyboard.h"

#include "platform/engine/Runtime.h"
#include "platform/widgets/Overlay.h"
#include "platform/widgets/Utf8.h"

namespace engine {
namespace {

// A weak pointer, so this record does not keep a keyboard alive once its owners let go.
std::weak_ptr<TextEntryKeyboard>& Showing() {
    static std::weak_ptr<TextEntryKeyboard> keyboard;
    return keyboard;
}

}  // namespace

TextEntryKeyboard::TextEntryKeyboard(std::string text, const Options& options, std::string placeholder)
    : text_(std::move(text)), placeholder_(std::move(placeholder)), options_(options) {}

std::shared_ptr<TextEntryKeyboard> TextEntryKeyboard::Open(std::string text, const Options& options,
                                                           std::string placeholder) {
    // Cancelling first leaves at most one active keyboard among those opened here.
    if (auto previous = Showing().lock()) previous->Cancel();
    auto keyboard = std::make_shared<TextEntryKeyboard>(std::move(text), options, std::move(placeholder));
    Showing() = keyboard;
    if (Runtime::Exists()) Overlay::Get().ShowKeyboard(keyboard);
    return keyboard;
}

std::shared_ptr<TextEntryKeyboard> TextEntryKeyboard::active() {
    auto keyboard = Showing().lock();
    return keyboard && keyboard->isActive() ? keyboard : nullptr;
}

void TextEntryKeyboard::SetText(std::string text) {
    // Layout and character limit are checked in Type only; this text is taken whole.
    text_ = std::move(text);
}

std::string TextEntryKeyboard::displayText() const {
    if (text_.empty()) return placeholder_;
    if (!options_.secure) return text_;
    // One star per code point, not per byte: a two-byte letter shows one star.
    return std::string(utf8::Count(text_), '*');
}

bool TextEntryKeyboard::Accepts(char32_t c) const {
    // Line breaks lie below 0x20, so they must be decided before the control character test.
    if (c == '\n' || c == '\r') return options_.multiline;
    if (c < 0x20) return false;
    const bool digit = c >= '0' && c <= '9';
    switch (options_.layout) {
        case Layout::Numbers:
            return digit || c == '.' || c == ',' || c == '-' || c == '+';
        case Layout::Phone:
            return digit || c == '+' || c == '*' || c == '#' || c == ' ' || c == '-';
        case Layout::Default:
        case Layout::Email:
        case Layout::Url:
            return true;
    }
    return true;
}

void TextEntryKeyboard::Type(std::string_view typed) {
    if (!isActive()) return;
    size_t count = utf8::Count(text_);
    for (size_t at = 0; at < typed.size();) {
        const size_t start = at;
        const char32_t codepoint = utf8::Next(typed, at);
        const bool limited =
            options_.characterLimit > 0 && count >= static_cast<size_t>(options_.characterLimit);
        // Rejected characters are skipped one by one, so typing "1a2" in the Numbers layout adds
        // "12". U+FFFD, the Unicode replacement character, is dropped too.
        if (!limited && codepoint != 0xFFFD && Accepts(codepoint)) {
            text_.append(typed.substr(start, at - start));
            ++count;
        }
    }
}

void TextEntryKeyboard::Backspace() {
    if (!isActive() || text_.empty()) return;
    // UTF-8 continuation bytes have the form 10xxxxxx. For the bytes 61 C3 A9 the loop steps from
    // A9 to C3, and erasing from there leaves 61, so a whole code point goes.
    size_t at = text_.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) --at;
    text_.erase(at);
}

void TextEntryKeyboard::Submit() {
    // A session that has already ended keeps its status.
    if (isActive()) status_ = Status::Done;
}

void TextEntryKeyboard::Cancel() {
    if (isActive()) status_ = Status::Cancelled;
}

}  // namespace engine
