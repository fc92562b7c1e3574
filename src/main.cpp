// drivora: starts the game in a window, or headless with --headless.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/render/OffscreenHost.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/WindowHost.h"
#include "scene/GameServices.h"
#include "scene/MainScene.h"

namespace {

struct Options {
    bool headless = false;
    double seconds = 0;  // 0: until quit (window), the demo length (headless), 2 s for a screenshot
    double frameTime = 0;
    std::string screenshot;
};

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: drivora [--headless] [--seconds S] [--dt D] [--screenshot PATH]\n"
        "  --headless         run without a window (the demo when no display is available)\n"
        "  --seconds S        stop after S seconds\n"
        "  --dt D             run frames of exactly D seconds instead of following the clock\n"
        "  --screenshot PATH  write a PNG of the last frame to PATH and exit (after 2 s by default)\n"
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

// A window unless --headless is given or none can be opened; headless, the GPU is only woken up
// when a screenshot needs real pixels.
std::unique_ptr<engine::RenderHost> MakeHost(engine::Runtime& runtime, const Options& options) {
    if (!options.headless) {
        std::string error;
        if (auto window = engine::WindowHost::Create(runtime, {}, &error)) return window;
        engine::Log::Warning("No window could be opened ({}); running headless instead.", error);
    }
    engine::OffscreenHost::Options offscreen;
    offscreen.useGpu = !options.screenshot.empty();
    return engine::OffscreenHost::Create(runtime, offscreen);
}

double RunSeconds(const Options& options, bool window) {
    if (options.seconds > 0) return options.seconds;
    if (!options.screenshot.empty()) return 2;
    return window ? 0 : 10;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        PrintUsage(stderr);
        return 2;
    }
    engine::Runtime runtime;
    // The host comes first: the scene reads the screen's size as it is built.
    const std::unique_ptr<engine::RenderHost> host = MakeHost(runtime, *options);
    auto* window = dynamic_cast<engine::WindowHost*>(host.get());
    // Runs with fixed frame times (headless, --dt) keep one render quality, so replays stay identical.
    engine::RenderQuality::Choose(
        engine::Settings::GetString("render.quality", "auto"),
        engine::RenderQuality::IsSoftwareRenderer(host->renderer().backend().description()),
        !window || options->frameTime > 0);
    engine::Log::Info("Render quality: {}{}.", engine::RenderQuality::Name(engine::RenderQuality::level()),
                      engine::RenderQuality::adaptive() ? " (automatic)" : "");
    if (window) engine::Log::SetLogFile(engine::Application::persistentDataPath() + "/drivora.log");
    scene::GameServices services =
        window ? scene::GameServices::ForWindow(*window) : scene::GameServices::Headless();
    scene::RegisterMainScene();
    scene::LoadMainScene();
    host->Run({RunSeconds(*options, host->hasWindow()), options->frameTime});
    engine::Log::Info("Drivora stopped after {} frames.", engine::Time::frameCount());
    if (!options->screenshot.empty() && !host->SaveScreenshot(options->screenshot)) return 1;
    return 0;
}
