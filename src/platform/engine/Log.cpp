#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <mutex>

namespace engine::Log {
namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    Sink sink = nullptr;
    void* sinkUser = nullptr;
    bool quiet = std::getenv("DRIVORA_QUIET_LOG") != nullptr;
};

State& GetState() {
    static State state;
    return state;
}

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

bool SetLogFile(const std::string& path) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    try {
        Logger(state).sinks().push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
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
