// The game executable driven by scripts: bad scripts stop the run before it starts, seeded runs
// replay byte for byte, --start walks the menus to where it was sent, and the trace writes a line at
// every screen and popup change.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

// Each test's files in a directory of its own, removed after a test that passed.
class ScriptedRun : public ::testing::Test {
protected:
    // HasFailure counts EXPECT failures as well as ASSERT ones, so the files stay to be looked at
    // after either. The listener that TestDirectory registers removes the same path again when the
    // test ends; remove_all treats a path that is already gone as nothing to do.
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(directory);
    }
    // Built with the fixture, which gtest creates anew for each test, so the path carries the
    // running test's name and starts out empty.
    const std::filesystem::path directory = DrivoraRun::TestDirectory();
};

// Cuts each line from its work_us key to the end, so that two runs can be compared as text.
// Anything the trace writes after that key is dropped too and takes no part in the comparison.
// What is left, such as {"a":1 from {"a":1,"work_us":57}, is no longer valid JSON, so parse the
// full lines instead.
std::vector<std::string> TraceWithoutWork(const std::string& text) {
    std::vector<std::string> lines = DrivoraRun::Lines(text);
    // A line without the key is kept whole: find then gives npos, and substr stops at the end of
    // the string.
    for (std::string& line : lines) line = line.substr(0, line.find(",\"work_us\""));
    return lines;
}

TEST_F(ScriptedRun, BadScriptsStopTheRunBeforeItStartsNamingTheLine) {
    const struct {
        const char* script;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"at 0.5 key return down\nat 0.6 key retrun up\n", {}, "line 2: unknown key 'retrun'"},
        {"frames 10 0.02\n", {"--dt", "0.02"}, "frames lines and --dt"},
        {"# the screens have names\nwait screen Garage 5\n", {}, "line 2: 'Garage' is no screen"},
        {"at 1 expect speed 5\n", {}, "line 1: the trace has no key 'speed'"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto script =
            DrivoraRun::WriteFile(directory / ("script" + std::to_string(index) + ".txt"), c.script);
        const auto trace = directory / ("trace" + std::to_string(index) + ".jsonl");
        std::vector<std::string> arguments = {"--input", script.string(), "--trace", trace.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        DrivoraRun run;
        // The index is raised only here, after the script and trace paths were made from it, so
        // one case's script, trace and data directory share a number. Status 2 is the refusal, as
        // against 0 for a run that completed.
        EXPECT_EQ(run.Run(directory / ("data" + std::to_string(index++)), arguments), 2) << c.script;
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos) << run.stderrText;
        // ReadFile gives an empty string for a file that does not exist too, so this holds whether
        // or not the trace file was created.
        EXPECT_EQ(DrivoraRun::ReadFile(trace), "") << "nothing ran";
    }
    DrivoraRun missing;
    EXPECT_EQ(missing.Run(directory / "data", {"--input", (directory / "none.txt").string()}), 2);
    EXPECT_NE(missing.stderrText.find("cannot read the script"), std::string::npos) << missing.stderrText;
}

TEST_F(ScriptedRun, SeededRunsWithFixedFrameTimesReplayByteForByte) {
    const auto script = DrivoraRun::WriteFile(directory / "ride.txt", R"(
at 0.2 hold w 1.5
at 0.5 tap 1220 40          # wherever that lands
at 1.0 key escape down
at 1.1 key escape up
at 2.0 quit
)");
    std::vector<std::string> traces;
    // Each run has its own data directory; in a shared one the second would start from the records
    // the first had stored.
    for (const char* name : {"first", "second"}) {
        const auto trace = directory / (std::string(name) + ".jsonl");
        DrivoraRun run;
        ASSERT_EQ(
            run.Run(directory / name, {"--seed", "9", "--dt", "0.02", "--start", "map:0", "--input",
                                       script.string(), "--trace", trace.string(), "--trace-every", "5"}),
            0)
            << run.stderrText;
        traces.push_back(DrivoraRun::ReadFile(trace));
    }
    const auto first = TraceWithoutWork(traces[0]);
    // Guards the comparison below: two missing or empty traces would also be equal.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, TraceWithoutWork(traces[1]));
}

TEST_F(ScriptedRun, ARecordingReplaysIntoAFreshDataDirectoryToTheSameTrace) {
    // Frame times that vary as a real run's do, the menus walked by --start (the level enter's
    // interstitial closed by its tap), and input in the ride.
    const auto script = DrivoraRun::WriteFile(directory / "vary.txt", R"(
frames 20 0.01
frames 10 0.05
frames 30 0.0166667
frames 50 0.033
frames 140 0.02
at 1.5 hold w 0.5
at 1.6 tap 1220 40
at 1.7 key escape down
at 1.8 key escape up
)");
    // The frames lines above add up to 250 frames, or about 5.65 seconds, and they stand in for
    // --dt, which cannot be combined with them.
    const auto recording = directory / "recording.txt";
    const auto original = directory / "original.jsonl";
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "recorded",
                      {"--start", "map:0", "--input", script.string(), "--record", recording.string(),
                       "--trace", original.string(), "--trace-every", "2"}),
              0)
        << run.stderrText;
    const std::string recorded = DrivoraRun::ReadFile(recording);
    // The leading newline in the search ties the word to the start of a line.
    EXPECT_NE(recorded.find("\nseed "), std::string::npos) << "a recording always carries a seed";
    EXPECT_NE(recorded.find("\nclock "), std::string::npos);
    // The script's "hold w 0.5" is looked for as a key press, the form in which the recording
    // keeps input.
    EXPECT_NE(recorded.find(" key w down"), std::string::npos);

    const auto replayed = directory / "replayed.jsonl";
    DrivoraRun replay;
    // No --start, --seed or --dt here: the way through the menus, the seed and the frame times
    // have to come from the recording. --trace-every must match the first run's, or the traces
    // would differ in their lines.
    ASSERT_EQ(replay.Run(directory / "replay",
                         {"--input", recording.string(), "--trace", replayed.string(), "--trace-every", "2"}),
              0)
        << replay.stderrText;
    const auto lines = TraceWithoutWork(DrivoraRun::ReadFile(original));
    EXPECT_GT(lines.size(), 50u);
    EXPECT_EQ(lines, TraceWithoutWork(DrivoraRun::ReadFile(replayed)));
}

TEST_F(ScriptedRun, ARecordingCarriesTheStoredRecordsAndSettingsItStartsFrom) {
    const auto played = directory / "played";
    DrivoraRun first;
    ASSERT_EQ(first.Run(played, {"--dt", "0.02", "--start", "map:0"}), 0) << first.stderrText;
    // Written between the runs, so that the second one starts with both settings. The note's value
    // has a space, which checks that the recording quotes it; the token must not be copied.
    DrivoraRun::WriteFile(played / "settings.json",
                          R"({"qa.note": "two words", "service.api_token": "do-not-copy"})");

    // Controls were chosen in the first run, so this one rides without the chooser.
    const auto recording = directory / "recording.txt";
    const auto original = directory / "original.jsonl";
    DrivoraRun second;
    ASSERT_EQ(second.Run(played, {"--dt", "0.02", "--start", "map:0", "--record", recording.string(),
                                  "--trace", original.string()}),
              0)
        << second.stderrText;
    const std::string recorded = DrivoraRun::ReadFile(recording);
    EXPECT_NE(recorded.find("stored string \"SavedData_Analytics\" \""), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("setting \"qa.note\" \"two words\""), std::string::npos);
    EXPECT_EQ(recorded.find("do-not-copy"), std::string::npos) << "secrets stay out of recordings";

    const auto replayed = directory / "replayed.jsonl";
    DrivoraRun replay;
    // A directory never played in, so the stored progress and the chosen controls can reach this
    // run only through the recording.
    ASSERT_EQ(replay.Run(directory / "fresh", {"--input", recording.string(), "--trace", replayed.string()}),
              0)
        << replay.stderrText;
    const auto lines = TraceWithoutWork(DrivoraRun::ReadFile(original));
    EXPECT_EQ(lines, TraceWithoutWork(DrivoraRun::ReadFile(replayed)));
    // A first ride passes through ControlSelect, so its absence shows that the stored choice was
    // used. The lines equal the replay's, so one count answers for both runs.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("ControlSelect") != std::string::npos; }),
              0);
}

TEST_F(ScriptedRun, StartGoesThroughTheMenusToTheRide) {
    const auto trace = directory / "trace.jsonl";
    DrivoraRun run;
    ASSERT_EQ(run.Run(directory / "data", {"--dt", "0.02", "--start", "map:0", "--trace", trace.string()}), 0)
        << run.stderrText;
    std::vector<std::string> screens;
    for (const std::string& line : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const auto state = nlohmann::json::parse(line);
        const std::string screen = state["screen"];
        // Only neighbouring repeats are merged, which is why Loading can appear twice in the
        // expected list.
        if (screens.empty() || screens.back() != screen) screens.push_back(screen);
        if (screen == "Ingame") {
            EXPECT_EQ(state["map"], 0);
        }
    }
    const std::vector<std::string> expected = {"Loading", "BikeSelect",    "BikeCustomise", "LevelSelect",
                                               "Loading", "ControlSelect", "Pause",         "Ingame"};
    EXPECT_EQ(screens, expected) << "a headless --start run ends once it has arrived";
}

TEST_F(ScriptedRun, StartRefusesMapsThatCannotBeEntered) {
    // Map 1 is refused because nothing in this data directory has marked it as bought; the other
    // cases do not depend on the player's progress.
    const struct {
        const char* place;
        const char* says;
    } cases[] = {
        {"map:1", "RUVIRUR CITY is locked"},
        {"map:2", "is not available yet"},
        {"map:7", "there is no map 7"},
        {"map:3", "map 3 is the garage"},
        {"city", "not garage, workshop, levelselect or map:N"},
    };
    for (const auto& c : cases) {
        DrivoraRun run;
        EXPECT_EQ(run.Run(directory / "data", {"--dt", "0.02", "--start", c.place}), 2) << c.place;
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos) << run.stderrText;
    }
}

TEST_F(ScriptedRun, TheTraceWritesALineAtEveryScreenAndPopupChange) {
    // The third city's card sits right of the centre of the level select; it only says "coming soon".
    const auto script = DrivoraRun::WriteFile(directory / "soon.txt", R"(
at 0.1 tap 1030 394
wait popup "COMING SOON!" 2
at 0.2 expect screen LevelSelect
)");
    const auto trace = directory / "trace.jsonl";
    DrivoraRun run;
    // The interval is far longer than the run, which leaves the lines written for changes. The
    // comparison is exact, so an extra line repeating a screen and popup would fail it.
    ASSERT_EQ(
        run.Run(directory / "data", {"--dt", "0.02", "--start", "levelselect", "--input", script.string(),
                                     "--trace", trace.string(), "--trace-every", "100000"}),
        0)
        << run.stderrText;
    std::vector<std::pair<std::string, std::string>> changes;
    for (const std::string& line : DrivoraRun::Lines(DrivoraRun::ReadFile(trace))) {
        const auto state = nlohmann::json::parse(line);
        // A null popup means none is open and is stored as an empty string.
        changes.emplace_back(state["screen"], state["popup"].is_null() ? "" : state["popup"]);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {{"Loading", ""},
                                                                       {"BikeSelect", ""},
                                                                       {"BikeCustomise", ""},
                                                                       {"LevelSelect", ""},
                                                                       {"LevelSelect", "COMING SOON!"}};
    EXPECT_EQ(changes, expected);
}

}  // namespace
