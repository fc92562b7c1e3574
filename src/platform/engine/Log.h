// Engine log: one spdlog logger for the whole game.
// Info/Warning/Error always go to the log; developer diagnostics go through Debug, which writes only
// when the caller's debug flag is set, so each manager keeps its own switch.
#pragma once

#include <fmt/format.h>

#include <string_view>

namespace engine::Log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}
// Developer diagnostics: formatted and written only when `enabled` (a manager's debug flag) is set.
template <typename... Args>
void Debug(bool enabled, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled) Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}

// Tests capture what is written: the sink sees every line after it is formatted.
using Sink = void (*)(Level level, std::string_view message, void* user);
void SetCaptureSink(Sink sink, void* user);
// Writes the log to this file as well as to stderr, each line as it is written; the files of the
// `keepPrevious` runs before stay beside it as path.1, path.2, ... False, with a warning, when the file
// cannot be written; logging to stderr goes on.
bool SetLogFile(const std::string& path, int keepPrevious = 3);
// Silences stderr output (tests and benchmarks keep the capture sink only).
void SetQuiet(bool quiet);

}  // namespace engine::Log
