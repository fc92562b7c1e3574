// Collects what is written to the engine log while it lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

// The log keeps a raw pointer to this object, so it must not be copied or moved. There is one
// sink: when a nested capture ends, the outer one gets no more lines.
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
        // Detaches the sink before lines is destroyed, so that no later message is written into
        // it.
        engine::Log::SetCaptureSink(nullptr, nullptr);
        engine::Log::SetQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};
