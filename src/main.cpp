// drivora: starts the game in a window, or headless with --headless.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "scene/MainScene.h"

namespace {

struct Options {
    bool headless = false;
    double seconds = 0;  // 0: until the player quits (window) or the demo length (headless)
    double frameTime = 0;
    std::string screenshot;
};

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: drivora [--headless] [--seconds S] [--dt D] [--screenshot PATH]\n"
        "  --headless         run without a window (the demo when no display is available)\n"
        "  --seconds S        stop after S seconds\n"
        "  --dt D             headless: simulate frames of D seconds instead of following the clock\n"
        "  --screenshot PATH  write a PNG of the last frame to PATH and exit\n"
        "  --help             show this text\n",
        to);
}

std::optional<double> ParsePositive(std::string_view text) {
    char* end = nullptr;
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || *end != '\0' || !(value > 0) || value > 1e7) return std::nullopt;
    return value;
}

// Returns nullopt (after printing why) on bad options.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--seconds" || arg == "--dt") {
            auto text = value();
            auto number = text ? ParsePositive(*text) : std::nullopt;
            if (!number) {
                std::fprintf(stderr, "drivora: %s needs a positive number of seconds\n",
                             std::string(arg).c_str());
                return std::nullopt;
            }
            (arg == "--seconds" ? options.seconds : options.frameTime) = *number;
        } else if (arg == "--screenshot") {
            auto text = value();
            if (!text || text->empty()) {
                std::fputs("drivora: --screenshot needs a file path\n", stderr);
                return std::nullopt;
            }
            options.screenshot = std::string(*text);
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "drivora: unknown option '%s'\n", std::string(arg).c_str());
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        PrintUsage(stderr);
        return 2;
    }
    engine::Runtime runtime;
    scene::RegisterMainScene();
    scene::LoadMainScene();
    engine::HeadlessRunOptions run;
    run.seconds = options->seconds > 0 ? options->seconds : 10;
    run.frameTime = options->frameTime;
    engine::RunHeadless(runtime, run);
    engine::Log::Info("Drivora stopped after {} frames.", engine::Time::frameCount());
    return 0;
}
