// The text-entry keyboard a phone shows over an app. Opening one puts it on the overlay layer; the
// player's typing arrives through Type / Backspace, and Done or Cancel closes it. Callers keep the
// returned keyboard and poll its status and text, as they would a phone's. One keyboard shows at a
// time: opening another cancels the one before.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TextEntryKeyboard {
public:
    enum class Status { Active, Done, Cancelled };
    enum class Layout { Default, Numbers, Email, Url, Phone };

    struct Options {
        Layout layout = Layout::Default;
        bool autocorrection = true;
        bool multiline = false;
        bool secure = false;  // the field shows dots
        bool alert = false;
        int characterLimit = 0;  // 0 = no limit (counted in code points)
    };

    static std::shared_ptr<TextEntryKeyboard> Open(std::string text, const Options& options,
                                                   std::string placeholder);
    // The keyboard showing, or nullptr.
    static std::shared_ptr<TextEntryKeyboard> active();

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    const Options& options() const { return options_; }
    Status status() const { return status_; }
    bool isActive() const { return status_ == Status::Active; }
    // What the field shows: the text (dots when secure), or the placeholder while it is empty.
    std::string displayText() const;

    // ---- typing (ignored once the keyboard is closed)
    // Appends what the layout accepts: digits and signs for Numbers and Phone, no line breaks unless
    // multiline, up to the character limit.
    void Type(std::string_view typed);
    void Backspace();
    void Submit();
    void Cancel();

    TextEntryKeyboard(std::string text, const Options& options, std::string placeholder);

private:
    bool Accepts(char32_t codepoint) const;

    std::string text_;
    std::string placeholder_;
    Options options_;
    Status status_ = Status::Active;
};

}  // namespace engine
