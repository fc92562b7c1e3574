/*
 * Parses the text of an input script into events, frame runs and starting state. Each line is cut
 * into words, a LineReader hands these out one at a time with type and range checks, and the
 * Parser stores the result in its script. A problem at any depth is thrown as a LineError and
 * caught in InputScript::Parse, which returns the first one with its line number instead of a
 * script. Events are sorted by time only after the last line has been read.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Clock.h"
#include "platform/engine/TraceCondition.h"
#include "platform/input/KeyCode.h"

namespace engine {
namespace {

using Kind = ScriptEvent::Kind;

// A bad line: thrown inside the parser only, caught per line.
struct LineError {
    std::string message;
};

// Being noreturn lets LineReader::Choice end in a call to this without returning a value.
[[noreturn]] void Fail(std::string message) {
    throw LineError{std::move(message)};
}

struct Word {
    std::string text;
    // Matters to LineReader::Name, which leaves the underscores of a quoted name alone.
    bool quoted = false;
};

// Splits a line into words: whitespace separates, "..." quotes (JSON escapes), `#` at the start or
// after whitespace ends the line.
std::vector<Word> Words(std::string_view line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so a `#` inside a bare word, as in a#b, is kept as
        // text.
        if (c == '#') break;
        if (c == '"') {
            // A backslash is skipped together with the character after it, so \" does not close
            // the word. A trailing backslash can carry `end` past the line's size, which is why
            // the check below uses >=.
            size_t end = i + 1;
            while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
            if (end >= line.size()) Fail("a quoted word is not closed");
            // The slice includes both quotes, which makes it a complete JSON string: the parser
            // decodes the escapes, and "" gives an empty word.
            const auto parsed = nlohmann::json::parse(line.substr(i, end + 1 - i), nullptr, false);
            if (parsed.is_discarded() || !parsed.is_string()) Fail("a quoted word has a bad escape");
            words.push_back({parsed.get<std::string>(), true});
            // No whitespace is needed after the closing quote: "a"b gives the two words a and b.
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words.push_back({std::string(line.substr(i, end - i))});
        i = end;
    }
    return words;
}

// Hands out a line's words from left to right; the position never moves back. The typed readers
// take one word and then check it, and their `what` argument is the phrase that names the word in
// an error. The member function Word hides the type of that name, so the type is written
// engine::Word in here.
class LineReader {
public:
    explicit LineReader(std::vector<engine::Word> words) : words_(std::move(words)) {}
    // A reader over one word that was already taken from another reader, so that it gets the same
    // number checks.
    explicit LineReader(std::string word) : words_{{std::move(word)}} {}

    bool done() const { return next_ >= words_.size(); }
    // The reference points into words_, which does not change after construction, so it holds for
    // as long as the reader lives.
    const std::string& Word(std::string_view what) { return Next(what).text; }
    std::vector<std::string> Rest() {
        std::vector<std::string> rest;
        while (!done()) rest.push_back(words_[next_++].text);
        return rest;
    }
    // Called after the last word a line may have, so that surplus words are an error and not
    // silently ignored.
    void End() {
        if (!done()) Fail(fmt::format("unexpected '{}'", words_[next_].text));
    }

    double Number(std::string_view what) {
        const std::string& word = Word(what);
        double value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Comparing `end` rejects trailing characters, as in 1.5x. The isfinite check is needed
        // because from_chars accepts inf and nan.
        if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
            Fail(fmt::format("{} must be a number, not '{}'", what, word));
        return value;
    }
    double NonNegative(std::string_view what) {
        const double value = Number(what);
        if (value < 0) Fail(fmt::format("{} must not be negative", what));
        return value;
    }
    float Float(std::string_view what) { return static_cast<float>(Number(what)); }
    // Both bounds are inclusive. A word such as 1.0 fails because reading stops at the point, and
    // a number too big for 64 bits gets the same "whole number" message.
    int64_t Integer(std::string_view what, int64_t min, int64_t max) {
        const std::string& word = Word(what);
        int64_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size())
            Fail(fmt::format("{} must be a whole number, not '{}'", what, word));
        if (value < min || value > max) Fail(fmt::format("{} must be {} to {}", what, min, max));
        return value;
    }
    int Device() { return static_cast<int>(Integer("the device number", 1, 64)); }
    bool UpDown() { return Choice("down or up", {"down", "up"}) == 0; }
    bool OnOff() { return Choice("on or off", {"on", "off"}) == 0; }
    // Returns the position of the matching word, so the order of the list carries meaning: UpDown
    // and OnOff compare it with 0, and the touch event casts it to an enum. The comparison is
    // case-sensitive.
    size_t Choice(std::string_view what, std::initializer_list<std::string_view> choices) {
        const std::string& word = Word(what);
        size_t index = 0;
        for (std::string_view choice : choices) {
            if (word == choice) return index;
            ++index;
        }
        Fail(fmt::format("expected {}, not '{}'", what, word));
    }
    int Key() {
        const std::string& word = Word("the key");
        const int code = KeyCode::FromScriptName(word);
        if (code == KeyCode::None) Fail(fmt::format("unknown key '{}'", word));
        return code;
    }
    // A controller's name: quoted as it is, or a bare word with "_" for each space.
    std::string Name() {
        const engine::Word& word = Next("the controller's name");
        std::string name = word.text;
        if (!word.quoted) std::replace(name.begin(), name.end(), '_', ' ');
        return name;
    }

private:
    const engine::Word& Next(std::string_view what) {
        if (done()) Fail(fmt::format("{} is missing", what));
        return words_[next_++];
    }

    std::vector<engine::Word> words_;
    size_t next_ = 0;
};

// "2026-01-01T12:00:00Z" or with milliseconds "...:00.250Z".
int64_t ParseUtc(const std::string& text) {
    DateTime t;
    int consumed = 0;
    // %n stores how many characters were read and does not count towards the 6 results; the rest
    // of the text is checked from there.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &consumed) != 6)
        Fail(fmt::format("the clock's start must read like 2026-01-01T12:00:00.000Z, not '{}'", text));
    std::string_view rest = std::string_view(text).substr(static_cast<size_t>(consumed));
    // For "2026-01-01T12:00:00.250Z", 19 characters are consumed and the rest is ".250Z": the
    // milliseconds become 250, and removing 4 characters leaves "Z".
    if (rest.size() == 5 && rest[0] == '.') {
        t.millisecond = std::atoi(std::string(rest.substr(1, 3)).c_str());
        rest.remove_prefix(4);
    }
    // The month is checked first, so DaysInMonth is only called with a month from 1 to 12.
    if (rest != "Z" || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DateTime::DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        Fail(fmt::format("the clock's start must read like 2026-01-01T12:00:00.000Z, not '{}'", text));
    return t.Ticks();
}

// Collects the whole script over successive calls to Line. Besides `script`, the only thing
// carried from line to line is the time of the last `at`.
class Parser {
public:
    InputScript script;

    void Line(int number, std::string_view text) {
        LineReader words(Words(text));
        // Blank lines and lines holding just a comment have no words and add nothing.
        if (words.done()) return;
        const std::string first = words.Word("");
        if (first == "at") {
            const double at = words.NonNegative("the time after 'at'");
            // Remembered for later `expect` and `wait` lines without a time: after `at 2.0 tap 640
            // 360`, the line `wait screen Ingame 30` gets the time 2.0.
            lastAt_ = at;
            Event(number, at, words);
        } else if (first == "expect" || first == "wait") {
            Check(number, lastAt_, first, words);
        } else if (first == "frames") {
            const int64_t count = words.Integer("the number of frames", 1, int64_t{1} << 40);
            const double seconds = words.Number("the frame time");
            if (!(seconds > 0) || seconds > 10) Fail("the frame time must be above 0 and at most 10 s");
            words.End();
            auto& frames = script.frames;
            // Neighbouring runs of exactly the same frame time are merged: 100 frames and then 20
            // more at 0.02 become one run of 120. Only the last run is compared, so the order of
            // the frames is kept.
            if (!frames.empty() && frames.back().seconds == seconds) {
                frames.back().count += count;
            } else {
                frames.push_back({count, seconds});
            }
        } else if (first == "seed") {
            script.seed = static_cast<uint64_t>(words.Integer("the seed", 0, INT64_MAX));
            words.End();
        } else if (first == "clock") {
            // The offset and the seconds since boot are optional but positional, so the seconds
            // can only be given after an offset. A later clock line replaces an earlier one, as
            // with the seed.
            InputScript::ClockStart clock;
            clock.utcTicks = ParseUtc(words.Word("the clock's start"));
            if (!words.done()) clock.utcOffsetSeconds = words.Integer("the UTC offset", -86400, 86400);
            if (!words.done()) clock.secondsSinceBoot = words.NonNegative("the seconds since boot");
            words.End();
            script.clock = clock;
        } else if (first == "setting") {
            std::string name = words.Word("the setting's name");
            std::string value = words.Word("the setting's value");
            words.End();
            // Repeated names are not merged; each line adds a pair, in file order.
            script.settings.emplace_back(std::move(name), std::move(value));
        } else if (first == "stored") {
            Stored(words);
        } else {
            Fail(fmt::format("unknown line '{}'", first));
        }
    }

private:
    // Fills only the fields that the verb's kind uses and leaves the others at their defaults. The
    // verbs share the check for surplus words and the push at the end, except for `expect` and
    // `wait`.
    void Event(int number, double at, LineReader& words) {
        ScriptEvent e;
        e.line = number;
        e.at = at;
        const std::string verb = words.Word("the event");
        if (verb == "key") {
            e.kind = Kind::Key;
            e.code = words.Key();
            e.down = words.UpDown();
        } else if (verb == "hold") {
            e.kind = Kind::Hold;
            e.code = words.Key();
            e.seconds = words.NonNegative("the seconds to hold");
        } else if (verb == "tap") {
            e.kind = Kind::Tap;
            e.x = words.Float("x");
            e.y = words.Float("y");
        } else if (verb == "drag") {
            e.kind = Kind::Drag;
            e.x = words.Float("x");
            e.y = words.Float("y");
            e.x2 = words.Float("the end's x");
            e.y2 = words.Float("the end's y");
            e.seconds = words.NonNegative("the drag's seconds");
        } else if (verb == "touch") {
            e.kind = Kind::Touch;
            e.code = static_cast<int>(words.Integer("the touch id", 0, 1 << 20));
            // The words must stay in the order of the TouchPhase enumerators, because the position
            // is cast directly: "move" is 1, which is TouchPhase::Move.
            e.touch = static_cast<ScriptEvent::TouchPhase>(
                words.Choice("down, move, up or cancel", {"down", "move", "up", "cancel"}));
            // Up and cancel take no position, so coordinates after them are rejected as unexpected
            // words.
            if (e.touch == ScriptEvent::TouchPhase::Down || e.touch == ScriptEvent::TouchPhase::Move) {
                e.x = words.Float("x");
                e.y = words.Float("y");
            }
        } else if (verb == "mouse") {
            const std::string& what = words.Word("move or a mouse button");
            if (what == "move") {
                e.kind = Kind::MouseMove;
                e.x = words.Float("x");
                e.y = words.Float("y");
            } else {
                e.kind = Kind::MouseButton;
                // The word has already been taken to test for "move", so a reader of its own
                // checks it as a button number.
                LineReader button(what);
                e.code = static_cast<int>(button.Integer("the mouse button", 0, KeyCode::kMouseButtons - 1));
                e.down = words.UpDown();
            }
        } else if (verb == "scroll") {
            e.kind = Kind::Scroll;
            e.x = words.Float("the scroll's x");
            e.y = words.Float("the scroll's y");
        } else if (verb == "controller") {
            e.kind = Kind::Controller;
            e.text = words.Name();
        } else if (verb == "button") {
            e.kind = Kind::Button;
            e.code = words.Device();
            e.index = static_cast<int>(words.Integer("the button", 0, KeyCode::kButtonsPerJoystick - 1));
            e.down = words.UpDown();
        } else if (verb == "stick") {
            e.kind = Kind::Stick;
            e.code = words.Device();
            e.index = static_cast<int>(words.Integer("the axis", 0, 31));
            e.x = words.Float("the axis value");
            if (e.x < -1 || e.x > 1) Fail("the axis value must be -1 to 1");
        } else if (verb == "unplug") {
            e.kind = Kind::Unplug;
            e.code = words.Device();
        } else if (verb == "tilt") {
            e.kind = Kind::Tilt;
            e.x = words.Float("the tilt's x");
            e.y = words.Float("the tilt's y");
            e.z = words.Float("the tilt's z");
        } else if (verb == "focus" || verb == "pause") {
            // Both kinds carry their state in `down`: "on" is true, meaning focused or paused.
            e.kind = verb == "focus" ? Kind::Focus : Kind::Pause;
            e.down = words.OnOff();
        } else if (verb == "screen") {
            e.kind = Kind::ScreenSize;
            e.code = static_cast<int>(words.Integer("the width", 1, 16384));
            e.index = static_cast<int>(words.Integer("the height", 1, 16384));
        } else if (verb == "text") {
            e.kind = Kind::Text;
            e.text = words.Word("the text");
        } else if (verb == "quit") {
            e.kind = Kind::Quit;
        } else if (verb == "expect" || verb == "wait") {
            Check(number, at, verb, words);
            // Check has pushed its own event. Going on would also push `e`, whose kind is still
            // the default Quit.
            return;
        } else {
            Fail(fmt::format("unknown event '{}'", verb));
        }
        words.End();
        script.events.push_back(std::move(e));
    }

    void Check(int number, double at, std::string_view verb, LineReader& words) {
        ScriptEvent e;
        e.line = number;
        e.at = at;
        e.kind = verb == "expect" ? Kind::Expect : Kind::Wait;
        e.words = words.Rest();
        // The last word of a wait is its time limit and the words before it are the condition:
        // screen Ingame 30 leaves the words screen and Ingame, with 30 in `seconds`.
        if (e.kind == Kind::Wait) {
            if (e.words.size() < 2) Fail("wait needs a condition and the seconds to wait at most");
            LineReader limit(e.words.back());
            e.seconds = limit.NonNegative("the seconds to wait");
            e.words.pop_back();
        }
        if (e.words.empty()) Fail(fmt::format("{} needs a condition", verb));
        // Parsed here only to reject a bad condition while its line number is known; the event
        // keeps the words and not the parsed condition.
        auto condition = TraceCondition::Parse(e.words);
        if (auto* problem = std::get_if<std::string>(&condition)) Fail(*problem);
        script.events.push_back(std::move(e));
    }

    void Stored(LineReader& words) {
        const size_t type = words.Choice("int, float or string", {"int", "float", "string"});
        InputScript::StoredValue stored;
        stored.key = words.Word("the stored key");
        if (type == 0) {
            // The range check makes the narrowing lossless, and the cast selects the int32_t
            // alternative of the variant.
            stored.value = static_cast<int32_t>(words.Integer("the value", INT32_MIN, INT32_MAX));
        } else if (type == 1) {
            stored.value = words.Float("the value");
        } else {
            stored.value = words.Word("the value");
        }
        words.End();
        script.stored.push_back(std::move(stored));
    }

    double lastAt_ = 0;
};

}  // namespace

std::string ScriptError::Describe() const {
    return line > 0 ? fmt::format("line {}: {}", line, message) : message;
}

std::variant<InputScript, ScriptError> InputScript::Parse(std::string_view text) {
    Parser parser;
    int number = 0;
    size_t start = 0;
    // With <=, the position just past a final newline still counts as one empty line, which adds
    // nothing. On the last line `end` is the text's size, so `start` passes it and the loop ends;
    // empty text gives an empty script.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        try {
            parser.Line(number, text.substr(start, end - start));
        } catch (const LineError& error) {
            // The first bad line ends the parse, and whatever earlier lines had added is dropped
            // with the parser.
            return ScriptError{number, error.message};
        }
        start = end + 1;
    }
    // The sort must be stable so that events of equal time keep their file order. This keeps a
    // `wait` that took its time from an `at` line behind that line's event.
    std::stable_sort(parser.script.events.begin(), parser.script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    // The script is a member of the parser, so without the move it would be copied into the
    // result.
    return std::move(parser.script);
}

std::variant<InputScript, ScriptError> InputScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ScriptError{0, fmt::format("cannot read the script '{}'", path)};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

}  // namespace engine
