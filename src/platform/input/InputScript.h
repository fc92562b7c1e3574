// An input script: timed input for scripted play, one event a line, and the starting state a
// recording needs to replay (frame times, the random seed, the clock, settings, stored values).
//
//   at 0.5 key return down        key names as KeyCode spells them, any case, "_" for a space
//   at 1.0 hold w 20              down now, up 20 s later
//   at 2.0 tap 640 360            screen pixels, top-left origin
//   at 2.5 drag 100 600 300 600 0.4
//   at 3.0 touch 1 down 10 20     also: touch ID move X Y, touch ID up, touch ID cancel
//   at 3.1 mouse move 10 20       also: mouse BUTTON down|up;  scroll DX DY
//   at 4.0 controller Xbox_Wireless_Controller   device 1, then 2 ...; "_" or a quoted name
//   at 4.5 button 1 0 down        at 4.6 stick 1 0 -1.0        at 4.8 unplug 1
//   at 5.0 tilt 0 -1 0            accelerometer in g
//   at 5.5 focus off              also: pause on|off, screen W H, text "typed", quit
//   at 6.0 expect screen Ingame   a condition on the state trace (see TraceCondition)
//   wait screen Ingame 30         holds the script until the condition holds, at most 30 s
//   frames 120 0.016667           120 frames of that time (the frames lines, in order, are the run)
//   seed 7 | clock 2026-01-01T12:00:00.000Z 0 1000 | setting NAME VALUE | stored int|float|string KEY VALUE
//
// `#` at the start of a line or after whitespace starts a comment; "..." quotes a word (JSON escapes).
// A line without `at` (wait, expect) takes the time of the line before it. Events are kept in time
// order, lines of equal time in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/FrameLoop.h"

namespace engine {

struct ScriptEvent {
    enum class Kind {
        Key,          // code, down
        Hold,         // code, seconds
        Tap,          // x, y
        Drag,         // x, y, x2, y2, seconds
        Touch,        // code (touch id), touch, x, y
        MouseMove,    // x, y
        MouseButton,  // code (button), down
        Scroll,       // x, y
        Controller,   // text (the device's name)
        Button,       // code (device), index, down
        Stick,        // code (device), index, x (value)
        Unplug,       // code (device)
        Tilt,         // x, y, z
        Focus,        // down (has focus)
        Pause,        // down (paused)
        ScreenSize,   // code (width), index (height)
        Text,         // text
        Quit,
        Expect,  // words (the condition)
        Wait,    // words (the condition), seconds (the limit)
    };
    enum class TouchPhase { Down, Move, Up, Cancel };

    Kind kind = Kind::Quit;
    int line = 0;
    double at = 0;
    int code = 0;
    int index = 0;
    bool down = false;
    TouchPhase touch = TouchPhase::Down;
    float x = 0, y = 0, z = 0, x2 = 0, y2 = 0;
    double seconds = 0;
    std::string text;
    std::vector<std::string> words;

    bool isCheck() const { return kind == Kind::Expect || kind == Kind::Wait; }
};

struct ScriptError {
    int line = 0;  // 0: not about one line (the file could not be read)
    std::string message;
    // "line 12: ..." or the message alone.
    std::string Describe() const;
};

struct InputScript {
    struct ClockStart {
        int64_t utcTicks = 0;
        int64_t utcOffsetSeconds = 0;
        double secondsSinceBoot = 0;
    };
    struct StoredValue {
        std::string key;
        std::variant<int32_t, float, std::string> value;
    };

    std::vector<ScriptEvent> events;
    std::vector<FrameLoop::FrameRun> frames;
    std::optional<uint64_t> seed;
    std::optional<ClockStart> clock;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<StoredValue> stored;

    // The script, or the first bad line.
    static std::variant<InputScript, ScriptError> Parse(std::string_view text);
    static std::variant<InputScript, ScriptError> Load(const std::string& path);
};

}  // namespace engine
