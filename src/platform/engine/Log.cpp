/*
 * Passes each message to an optional capture sink and to one spdlog logger, which writes to stderr
 * and, once a log file is set, to that file as well. A single State, created on first use, holds
 * both, and the public functions lock its mutex before touching it. The logger is built only when
 * a line or a log file first needs it.
 */
#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine::Log {
namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    Sink sink = nullptr;
    void* sinkUser = nullptr;
    // Any value of the variable turns quiet on, even an empty one; SetQuiet can change it later.
    bool quiet = std::getenv("DRIVORA_QUIET_LOG") != nullptr;
};

State& GetState() {
    static State state;
    return state;
}

// Call with the state's mutex held: the check and the creation have no guard of their own.
spdlog::logger& Logger(State& state) {
    if (!state.logger) {
        state.logger = std::make_shared<spdlog::logger>("drivora");
        state.logger->sinks().push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        state.logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    }
    return *state.logger;
}

}  // namespace

void Write(Level level, std::string_view message) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // Runs before the quiet test, so quiet lines are still captured. The lock is held here, so a
    // sink must not log or it would block on the mutex.
    if (state.sink) state.sink(level, message, state.sinkUser);
    if (state.quiet) return;
    auto& logger = Logger(state);
    switch (level) {
        case Level::Info:
            logger.info("{}", message);
            break;
        case Level::Warning:
            logger.warn("{}", message);
            break;
        case Level::Error:
            logger.error("{}", message);
            break;
    }
}

void SetCaptureSink(Sink sink, void* user) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.sink = sink;
    state.sinkUser = user;
}

bool SetLogFile(const std::string& path, int keepPrevious) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // The runs before this one move down a place (drivora.log -> drivora.log.1 -> ...); the oldest goes.
    std::error_code ignored;
    // Counts down so that each name is free before it is reused: with 3, .2 becomes .3, .1 becomes
    // .2, then path becomes .1. With 0 nothing moves and the old log is truncated below.
    for (int i = keepPrevious; i >= 1; --i) {
        const std::string older = path + "." + std::to_string(i);
        const std::string newer = i == 1 ? path : path + "." + std::to_string(i - 1);
        if (std::filesystem::exists(newer, ignored)) std::filesystem::rename(newer, older, ignored);
    }
    try {
        spdlog::logger& logger = Logger(state);
        logger.sinks().push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
        // Every line reaches the file as it is written, so a crash or a kill loses nothing.
        logger.flush_on(spdlog::level::info);
        return true;
    } catch (const spdlog::spdlog_ex& error) {
        Logger(state).warn("Cannot write the log file '{}': {}", path, error.what());
        return false;
    }
}

void SetQuiet(bool quiet) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.quiet = quiet;
}

}  // namespace engine::Log
