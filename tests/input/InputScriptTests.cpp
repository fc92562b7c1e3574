// The input-script format: what each line means, the starting state a recording carries, and bad
// lines refused with their line number.
#include <gtest/gtest.h>

#include "platform/engine/Clock.h"
#include "platform/input/InputScript.h"
#include "platform/input/KeyCode.h"

namespace {

using engine::InputScript;
using engine::ScriptError;
using engine::ScriptEvent;
using Kind = ScriptEvent::Kind;

// Parse returns either a script or an error. An error is recorded as a test failure and an empty
// script comes back, so callers must assert that a part is there before they index or dereference
// it.
InputScript Parsed(std::string_view text) {
    auto parsed = InputScript::Parse(text);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        ADD_FAILURE() << error->Describe();
        return {};
    }
    return std::get<InputScript>(std::move(parsed));
}

// The tap at 2.0 stands before the lines at 0.5 and 1.0, so the events have to be sorted. The two
// keys at 0.5 must keep their order, Return before left_shift.
TEST(InputScript, EventsAreReadInTimeOrderWithFileOrderForEqualTimes) {
    const InputScript script = Parsed(R"(# a comment line
at 2.0 tap 640 360            # a touch at screen pixels
at 0.5 key Return down
at 0.5 key left_shift up
at 1.0 hold w 20
at 2.5 drag 100 600 300 600 0.4
at 4.0 controller Xbox_Wireless_Controller
at 4.1 controller "Pad_With Underscore"
at 4.5 button 1 0 down
at 4.6 stick 1 0 -1.0
at 4.8 unplug 1
at 5.0 tilt 0 -1 0
at 5.1 key _ down
at 5.2 key 10 down
at 5.3 touch 7 move 1 2
at 5.4 mouse 1 up
at 5.5 text "a\n"
wait screen Ingame 30
at 60 quit
)");
    // Every line but the comment makes one event, the wait included. The assert also guards the
    // indexing below.
    ASSERT_EQ(script.events.size(), 18u);
    const ScriptEvent& first = script.events[0];
    EXPECT_EQ(first.kind, Kind::Key);
    EXPECT_EQ(first.code, engine::KeyCode::Return);
    EXPECT_TRUE(first.down);
    // Lines count from 1 and include the comment line, and an event keeps its own line number
    // after sorting.
    EXPECT_EQ(first.line, 3);
    EXPECT_EQ(script.events[1].code, engine::KeyCode::LeftShift);
    EXPECT_FALSE(script.events[1].down);
    EXPECT_EQ(script.events[2].kind, Kind::Hold);
    EXPECT_EQ(script.events[2].seconds, 20);
    EXPECT_EQ(script.events[3].kind, Kind::Tap);
    EXPECT_EQ(script.events[3].x, 640);
    EXPECT_EQ(script.events[4].kind, Kind::Drag);
    EXPECT_FLOAT_EQ(script.events[4].seconds, 0.4);
    // In a name without quotes an underscore stands for a space.
    EXPECT_EQ(script.events[5].text, "Xbox Wireless Controller");
    EXPECT_EQ(script.events[6].text, "Pad_With Underscore") << "a quoted name is taken as it is";
    EXPECT_EQ(script.events[8].x, -1.0f);
    EXPECT_EQ(script.events[10].kind, Kind::Tilt);
    // As a key word, a lone underscore is the underscore key and not a space.
    EXPECT_EQ(script.events[11].code, '_');
    EXPECT_EQ(script.events[12].code, engine::KeyCode::DpadCenter) << "a number that names no key is a code";
    EXPECT_EQ(script.events[13].touch, ScriptEvent::TouchPhase::Move);
    EXPECT_EQ(script.events[14].kind, Kind::MouseButton);
    // The script is a raw string, so the parser receives a backslash and an n and has to turn them
    // into a newline itself.
    EXPECT_EQ(script.events[15].text, "a\n");
    const ScriptEvent& wait = script.events[16];
    EXPECT_EQ(wait.kind, Kind::Wait);
    EXPECT_EQ(wait.at, 5.5) << "a line without 'at' takes the time of the line before";
    // The last word of a wait line is its time limit; only the words before it belong to the
    // condition.
    EXPECT_EQ(wait.words, (std::vector<std::string>{"screen", "Ingame"}));
    EXPECT_EQ(wait.seconds, 30);
    EXPECT_EQ(script.events[17].kind, Kind::Quit);
}

TEST(InputScript, StartingStateAndFrameTimes) {
    const InputScript script = Parsed(R"(seed 42
clock 2026-03-04T05:06:07.250Z 3600 12.5
setting ads.test_mode true
stored string SavedData_Settings "abc def"
stored int DriveDistance -3
stored float CameraAngle 1.5
frames 120 0.016667
frames 30 0.016667
frames 2 0.05
)");
    EXPECT_EQ(script.seed, 42u);
    ASSERT_TRUE(script.clock);
    // The clock line gives the UTC time, then the offset from UTC in seconds, then the seconds
    // since boot. Going back through DateTime checks the ticks down to the millisecond.
    EXPECT_EQ(engine::DateTime::FromTicks(script.clock->utcTicks),
              (engine::DateTime{2026, 3, 4, 5, 6, 7, 250}));
    EXPECT_EQ(script.clock->utcOffsetSeconds, 3600);
    EXPECT_EQ(script.clock->secondsSinceBoot, 12.5);
    ASSERT_EQ(script.settings.size(), 1u);
    EXPECT_EQ(script.settings[0].second, "true");
    ASSERT_EQ(script.stored.size(), 3u);
    // std::get throws if the variant holds another type, so these reads also check that the type
    // word of each line was followed.
    EXPECT_EQ(std::get<std::string>(script.stored[0].value), "abc def");
    EXPECT_EQ(std::get<int32_t>(script.stored[1].value), -3);
    EXPECT_EQ(std::get<float>(script.stored[2].value), 1.5f);
    // The runs of 120 and 30 frames share one frame time and become a single run of 150; the 0.05
    // frames start a new one.
    const std::vector<engine::FrameLoop::FrameRun> frames = {{150, 0.016667}, {2, 0.05}};
    EXPECT_EQ(script.frames, frames) << "equal frame times run on as one";
}

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"at 1 key return down\nat 2 key nokey down\n", 2, "unknown key 'nokey'"},
        {"\n\nat x tap 1 2", 3, "must be a number"},
        {"at -1 quit", 1, "must not be negative"},
        {"at 1 tap 5", 1, "y is missing"},
        {"at 1 tap 5 6 7", 1, "unexpected '7'"},
        {"at 1 fly", 1, "unknown event 'fly'"},
        {"jump", 1, "unknown line 'jump'"},
        {"at 1 key a sideways", 1, "expected down or up"},
        {"at 1 button 0 1 down", 1, "device number must be 1 to 64"},
        {"at 1 stick 1 0 2", 1, "-1 to 1"},
        {"frames 10 0", 1, "frame time must be above 0"},
        {"frames 0 0.02", 1, "number of frames must be"},
        {"wait screen", 1, "a condition and the seconds"},
        {"wait screen 5", 1, "a condition reads PATH VALUE"},
        {"at 1 expect credits > many", 1, "compares with a number"},
        {"expect", 1, "expect needs a condition"},
        {"at 1 text \"open", 1, "not closed"},
        {"clock yesterday", 1, "2026-01-01T12:00:00.000Z"},
        {"clock 2026-02-30T00:00:00Z", 1, "2026-01-01T12:00:00.000Z"},
        {"stored bool x 1", 1, "int, float or string"},
    };
    for (const auto& c : cases) {
        auto parsed = InputScript::Parse(c.text);
        auto* error = std::get_if<ScriptError>(&parsed);
        // An assert, because error is null when the text parses and is dereferenced next. It ends
        // the test, so later cases do not run.
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
        EXPECT_NE(error->message.find(c.says), std::string::npos) << c.text << " -> " << error->message;
    }
}

TEST(InputScript, KeyWordsOfScriptsRoundTrip) {
    // Every named key, and codes without a name (written as numbers; a lone digit is the digit key).
    for (int code = 1; code < engine::KeyCode::kCount; ++code) {
        // Codes 1 to 9 without a name cannot make the round trip: 5 would be written as "5", which
        // reads back as the digit key, code 53.
        if (code < 10 && engine::KeyCode::Name(code).empty()) continue;
        const std::string word = engine::KeyCode::ScriptName(code);
        // Script lines are split into words at spaces, so a key name with a space in it would
        // break apart.
        EXPECT_EQ(word.find(' '), std::string::npos) << word;
        EXPECT_EQ(engine::KeyCode::FromScriptName(word), code) << word;
    }
}

}  // namespace
