/*
 * Turns the argument list into a filled CommandLine or a message about the first thing wrong with
 * it. Parse walks the list once, and options that take a value consume the following argument
 * through a shared helper. Numbers go through two strict converters that accept the text only as a
 * whole, and start places are left to StartRoute. Nothing is opened or run here, so a bad option
 * is reported before it has any effect.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

namespace app {
namespace {

// The end pointer must reach the terminator, so "2s" is refused while "1e3" gives 1000. Writing
// the test as !(value > 0) also refuses NaN, for which every comparison is false, and the upper
// limit refuses infinity.
std::optional<double> PositiveSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0) || value > 1e7) return std::nullopt;
    return value;
}

// from_chars skips no spaces and takes no plus sign, and it reports a value too large for the type
// as an error instead of wrapping. For an unsigned type "-1" is refused as well. The end check
// rejects trailing text such as "30x".
template <typename Integer>
std::optional<Integer> WholeNumber(const std::string& text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void CommandLine::PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: drivora [options]\n"
        "  --headless          run without a window (also when no display is available)\n"
        "  --seconds S         stop after S seconds of unscaled time\n"
        "  --dt D              run frames of exactly D seconds instead of following the clock\n"
        "  --screenshot PATH   write a PNG of the last frame to PATH and exit (after 2 s by default)\n"
        "  --input FILE        play the input script FILE (see docs/scripted-play.md)\n"
        "  --start PLACE       go to garage, workshop, levelselect or map:N through the menus first\n"
        "  --trace FILE        write the state trace to FILE as JSON lines\n"
        "  --trace-every N     a trace line every N frames (default 30), and on screen or popup changes\n"
        "  --seed N            one seeded random source and a manual clock: scripted runs replay exactly\n"
        "  --record FILE       write what happens as a script that replays this run\n"
        "  --data-dir DIR      keep saves, settings and logs in DIR (as DRIVORA_DATA_DIR does)\n"
        "  --help              show this text\n"
        "exit status: 0 done, 1 a file could not be written, 2 bad options or script (or a locked map),\n"
        "             3 a wait or a --start step ran out of time, 4 an expect line failed\n",
        to);
}

std::variant<CommandLine, std::string> CommandLine::Parse(const std::vector<std::string>& arguments) {
    CommandLine options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Fetches the value of the current option and returns an error, or nothing on success. A
        // missing and an empty value are treated alike. A value beginning with dashes is taken as
        // it stands, so "--input --headless" names a script called "--headless".
        auto text = [&](std::string_view what, std::string& into) -> std::optional<std::string> {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return fmt::format("{} needs {}", arg, what);
            // Advancing the loop's own index keeps the value from being read as the next option.
            // The reference arg still names the option itself, so later messages quote the right
            // one.
            into = arguments[++i];
            return std::nullopt;
        };
        std::optional<std::string> error;
        std::string word;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--seconds" || arg == "--dt") {
            error = text("a positive number of seconds", word);
            if (!error) {
                const auto number = PositiveSeconds(word);
                if (!number)
                    error = fmt::format("{} needs a positive number of seconds, not '{}'", arg, word);
                // The conditional selects the member to assign, so both options share one check
                // and one message.
                if (number) (arg == "--seconds" ? options.seconds : options.frameTime) = *number;
            }
        } else if (arg == "--screenshot") {
            error = text("a file path", options.screenshot);
        } else if (arg == "--input") {
            error = text("a script file", options.inputPath);
        } else if (arg == "--trace") {
            error = text("a file path", options.tracePath);
        } else if (arg == "--record") {
            error = text("a file path", options.recordPath);
        } else if (arg == "--data-dir") {
            error = text("a directory", options.dataDirectory);
        } else if (arg == "--trace-every") {
            error = text("a number of frames", word);
            if (!error) {
                const auto every = WholeNumber<int>(word);
                // Separate tests because 0 and negative numbers convert correctly but are not
                // usable intervals. Such a value may still be stored below, but the error returned
                // at the end of this pass discards all the options.
                if (!every || *every < 1)
                    error =
                        fmt::format("--trace-every needs a whole number of frames above 0, not '{}'", word);
                if (every) options.traceEvery = *every;
            }
        } else if (arg == "--seed") {
            error = text("a whole number", word);
            if (!error) {
                // Stays empty when the conversion fails, which the next test relies on. A seed of
                // 0 is therefore valid and differs from giving no seed.
                options.seed = WholeNumber<uint64_t>(word);
                if (!options.seed) error = fmt::format("--seed needs a whole number, not '{}'", word);
            }
        } else if (arg == "--start") {
            error = text("garage, workshop, levelselect or map:N", word);
            if (!error) {
                auto destination = StartRoute::Parse(word);
                // StartRoute answers with either a destination or a message; the message is passed
                // on with the option's name in front.
                if (auto* place = std::get_if<StartRoute::Destination>(&destination)) {
                    options.start = *place;
                } else {
                    error = "--start: " + std::get<std::string>(destination);
                }
            }
        } else {
            error = fmt::format("unknown option '{}'", arg);
        }
        // The first error ends parsing. Without errors a repeated option simply overwrites the
        // earlier value, so the last one wins.
        if (error) return *error;
    }
    return options;
}

}  // namespace app
