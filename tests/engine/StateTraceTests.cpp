// The state trace: keys in the order of their numbers, a line every N frames and at every change of
// a watched key, work by phase summing to the total, and the conditions scripts write on the trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/FrameProfile.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/StateTrace.h"
#include "platform/engine/TraceCondition.h"
#include "platform/engine/TraceKeys.h"

namespace {

using engine::TraceKeys;
using engine::TraceLine;

// Uses ordered_json because it keeps the keys in the order of the text. The plain json type sorts
// them by name and would hide a wrong order.
std::vector<std::string> KeysOf(const std::string& line) {
    std::vector<std::string> keys;
    const auto document = nlohmann::ordered_json::parse(line);
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    return keys;
}

TEST(StateTrace, KeysComeInTheOrderOfTheirNumbersAndGoWithTheirRegistration) {
    engine::Runtime runtime;
    // Registered in the order 300, 100, 200, so the line can come out right only if it is sorted
    // by number. Each key lasts as long as its Registration object, which is why the results are
    // kept in variables.
    TraceKeys::Registration late = TraceKeys::Add("late", 300, [](TraceLine& line) { line.Int(3); });
    TraceKeys::Registration early =
        TraceKeys::Add("early", 100, [](TraceLine& line) { line.String("a\"b"); });
    TraceKeys::Registration middle = TraceKeys::Add("middle", 200, [](TraceLine& line) {
        line.BeginObject();
        line.Key("pos").Numbers(std::array{1.5f, -2.0f, 0.25f});
        line.Key("on").Bool(true);
        line.EndObject();
    });
    runtime.Frame(0.25f);
    // No file is needed here, since the line is fetched directly and never written.
    engine::StateTrace trace(nullptr, 30);
    const std::string line = trace.LineOfThisFrame();
    EXPECT_EQ(KeysOf(line),
              (std::vector<std::string>{"t", "game_t", "frame", "early", "middle", "late", "work_us"}));
    // Compares the raw text, because parsing would hide the escaped quote and the way numbers are
    // written, such as -2 without decimals.
    EXPECT_NE(
        line.find(
            R"("t":0.25,"game_t":0.25,"frame":1,"early":"a\"b","middle":{"pos":[1.5,-2,0.25],"on":true},"late":3)"),
        std::string::npos)
        << line;

    middle.Reset();
    // The number counts as well as the name: at 50 the new key moves ahead of "early" at 100,
    // where the old one came last.
    TraceKeys::Registration again = TraceKeys::Add("late", 50, [](TraceLine& line) { line.Null(); });
    EXPECT_EQ(KeysOf(trace.LineOfThisFrame()),
              (std::vector<std::string>{"t", "game_t", "frame", "late", "early", "work_us"}))
        << "a key of the same name replaces the old one";
    late.Reset();  // the replaced registration removes nothing
    EXPECT_NE(TraceKeys::Find("late"), nullptr);
}

TEST(StateTrace, ALineEveryNFramesAndAtTheEndOfEveryFrameWhoseWatchedKeyChanged) {
    engine::Runtime runtime;
    std::string screen = "A";
    // The final true marks the key as watched, so a change of its value forces a line. The
    // callback reads the variable by reference and sees each new value.
    TraceKeys::Registration key = TraceKeys::Add(
        "screen", 100, [&](TraceLine& line) { line.String(screen); }, true);
    std::FILE* file = std::tmpfile();
    engine::StateTrace trace(file, 4);
    std::vector<int> changeFrames = {3, 6, 7};
    for (int frame = 1; frame <= 12; ++frame) {
        // The value changes before the frame runs, so AfterFrame finds it in the frame of the same
        // number.
        if (std::find(changeFrames.begin(), changeFrames.end(), frame) != changeFrames.end()) screen += "x";
        runtime.Frame(0.02f);
        trace.AfterFrame();
    }
    trace.LoopEnded();
    // The same stream was written and is now read, and C requires a repositioning between the two.
    std::rewind(file);
    std::vector<int64_t> frames;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file)) frames.push_back(nlohmann::json::parse(buffer)["frame"]);
    std::fclose(file);
    // Frames 4, 8 and 12 come from the interval and 3, 6 and 7 from changes. The line at 3 does
    // not put off the one at 4, so the interval follows the frame number and not the last line
    // written.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 3, 4, 6, 7, 8, 12})) << "the first frame counts as a change";
}

TEST(StateTrace, WorkByPhaseAddsUpToTheTotal) {
    engine::Runtime runtime;
    runtime.Frame(0.02f);
    engine::StateTrace trace(nullptr, 1);
    const auto work = nlohmann::ordered_json::parse(trace.LineOfThisFrame())["work_us"];
    std::vector<std::string> names;
    int64_t sum = 0;
    for (const auto& [name, value] : work.items()) {
        names.push_back(name);
        if (name != "total") sum += value.get<int64_t>();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"total", "input", "fixed", "update", "anim", "late", "render",
                                               "ui", "audio", "end"}));
    // The match is exact in whole microseconds. Rounding the total separately from the phases
    // could leave it off by a few.
    EXPECT_EQ(work["total"].get<int64_t>(), sum);
    const engine::FrameSample& sample = engine::FrameProfile::lastFrame();
    EXPECT_GT(sample.total(), 0);
}

TEST(TraceCondition, ConditionsReadTheKeysTheyName) {
    engine::Runtime runtime;
    runtime.Frame(0.5f);
    // The list at the end names the values the key can take. Validate checks a condition against
    // it, so a misspelt value is reported instead of never coming true.
    TraceKeys::Registration screen = TraceKeys::Add(
        "screen", 100, [](TraceLine& line) { line.String("Ingame"); }, true, {"Ingame", "Pause"});
    TraceKeys::Registration popup = TraceKeys::Add("popup", 110, [](TraceLine& line) { line.Null(); });
    TraceKeys::Registration bike = TraceKeys::Add("bike", 200, [](TraceLine& line) {
        line.BeginObject();
        line.Key("pos").Numbers(std::array{10.0f, 2.5f, -3.0f});
        line.Key("grounded").Bool(true);
        line.EndObject();
    });
    // Two words mean equality and three put an operator in the middle. Dots lead into objects and
    // arrays, so bike.pos.1 is the second number, 2.5, and an index past the end reads as null.
    // After the single frame of 0.5 s, t is 0.5 and frame is 1.
    const struct {
        std::vector<std::string> words;
        bool holds;
    } cases[] = {
        {{"screen", "Ingame"}, true},
        {{"screen", "!=", "Pause"}, true},
        {{"screen", "Pause"}, false},
        {{"popup", "null"}, true},
        {{"bike.grounded", "true"}, true},
        {{"bike.pos.1", "2.5"}, true},
        {{"bike.pos.1", ">", "2"}, true},
        {{"bike.pos.2", ">=", "-3.0000001"}, true},
        {{"bike.pos.2", "<", "-3"}, false},
        {{"bike.pos.7", "null"}, true},
        {{"t", "0.5"}, true},
        {{"frame", "<=", "1"}, true},
    };
    for (const auto& c : cases) {
        auto parsed = engine::TraceCondition::Parse(c.words);
        // Parse returns a variant, and std::get would throw on the other alternative, so the test
        // stops here first.
        ASSERT_TRUE(std::holds_alternative<engine::TraceCondition>(parsed)) << c.words[0];
        const auto& condition = std::get<engine::TraceCondition>(parsed);
        EXPECT_EQ(condition.Validate(), "") << condition.Describe();
        EXPECT_EQ(condition.Holds(), c.holds) << condition.Describe() << " with " << condition.Actual();
    }
    const auto pausing =
        std::get<engine::TraceCondition>(engine::TraceCondition::Parse({"screen", "Pausing"}));
    // Parsing succeeds because the wording is well formed; the unknown value is found by Validate.
    // "Pause" in the table differs: it is a known value that merely does not hold now.
    EXPECT_NE(pausing.Validate().find("'Pausing' is no screen"), std::string::npos) << pausing.Validate();
}

}  // namespace
