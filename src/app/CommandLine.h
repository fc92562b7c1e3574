// The executable's command line: what to run (window or headless, for how long, at which frame
// time) and the scripted-play options (input script, start route, state trace, seed, recording,
// data directory). Parsing checks the form of every option; files are opened by the session.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/StartRoute.h"

namespace app {

struct CommandLine {
    bool headless = false;
    double seconds = 0;    // 0: until the game or the script ends (headless runs without either: 10 s)
    double frameTime = 0;  // --dt
    std::string screenshot;
    std::string inputPath;
    std::string tracePath;
    int traceEvery = 30;
    std::string recordPath;
    std::string dataDirectory;
    std::optional<uint64_t> seed;
    std::optional<StartRoute::Destination> start;
    bool help = false;

    // The options, or what is wrong with them.
    static std::variant<CommandLine, std::string> Parse(const std::vector<std::string>& arguments);
    static void PrintUsage(std::FILE* to);

    // Some script, route or recording drives this run.
    bool scripted() const { return !inputPath.empty() || start.has_value() || !recordPath.empty(); }
};

}  // namespace app
