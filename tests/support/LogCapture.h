// Collects what is written to the engine log while it lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

// Installs itself as the engine log's capture sink on construction, appends the messages it
// receives to `lines`, and removes the sink when destroyed.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetQuiet(true);
        engine::Log::SetCaptureSink(
            [](engine::Log::Level, std::string_view message, void* user) {
                static_cast<LogCapture*>(user)->lines.emplace_back(message);
            },
            this);
    }
    ~LogCapture() {
        engine::Log::SetCaptureSink(nullptr, nullptr);
        engine::Log::SetQuiet(false);
    }
    // The sink holds this object's address, and a copy's destructor would remove it while the
    // first object still lives.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when some line contains `part`.
    bool Saw(std::string_view part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> lines;
};
