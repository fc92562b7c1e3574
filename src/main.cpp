// drivora: the game, in a window or headless, optionally driven by a script (see docs/scripted-play.md).
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlaySession.h"

int main(int argc, char** argv) {
    auto parsed = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "drivora: %s\n", error->c_str());
        app::CommandLine::PrintUsage(stderr);
        return 2;
    }
    auto& options = std::get<app::CommandLine>(parsed);
    if (options.help) {
        app::CommandLine::PrintUsage(stdout);
        return 0;
    }
    app::PlaySession session(std::move(options));
    return session.Run();
}
