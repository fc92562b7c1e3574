// Writes what happens in a run as an input script that replays it (see InputScript): the starting
// state first (the Write* lines, before the first frame), then every frame's time as `frames` lines and
// every input event the input system gets, timed at its frame, together with focus, pause and
// screen-size changes. Touches and controllers are numbered in the order they appear, as a replay
// numbers them; positions are written from the top left.
//
// It joins the run three ways: Wrap() puts it between the input sources and the input system, the
// frame loop tells it of each frame (add it after the script player, so the script's focus and pause
// lines land in the frame they were played in), and the runtime tells it of focus and pause changes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Runtime.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSource.h"

namespace engine {

class ScriptRecorder final : public FrameLoop::Observer, public Subsystem {
public:
    // Writes to `file` (not owned). Joins the current runtime's subsystems while it lives.
    explicit ScriptRecorder(std::FILE* file);
    ~ScriptRecorder() override;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // ---- the starting state
    void WriteComment(std::string_view text);
    void WriteSeed(uint64_t seed);
    void WriteClock(const InputScript::ClockStart& clock);
    void WriteSetting(std::string_view name, std::string_view value);
    void WriteStored(const InputScript::StoredValue& stored);
    void WriteScreenSize(int width, int height);

    // The source the input system should poll instead of `source`: the same events, recorded.
    std::unique_ptr<InputSource> Wrap(std::unique_ptr<InputSource> source);

    // FrameLoop::Observer
    void BeforeFrame(double deltaTime) override;
    void LoopEnded() override;
    // Subsystem
    void ApplicationFocusChanged(bool hasFocus) override;
    void ApplicationPauseChanged(bool paused) override;

private:
    class Tee;
    friend class Tee;

    // Writes `at <this frame's time> <event>`, after the frames so far.
    void WriteEvent(std::string_view event);
    void FlushFrames();
    void WriteLine(std::string_view line);
    static std::string Quoted(std::string_view text);
    std::string Position(Vector2 bottomLeft) const;
    int TouchNumber(uint64_t pointer, bool begins);
    void ForgetTouch(uint64_t pointer);
    int DeviceNumber(int device);

    std::FILE* file_;
    float runSeconds_ = 0;  // the frame time of the pending frames run
    int64_t runCount_ = 0;
    std::vector<std::string> applicationEvents_;  // focus and pause, until the next frame's time is known
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<std::pair<uint64_t, int>> touches_;  // source pointer -> script touch id
    std::vector<std::pair<int, int>> devices_;       // source device -> script device number
    int pluggedDevices_ = 0;
    std::string line_;
};

}  // namespace engine
