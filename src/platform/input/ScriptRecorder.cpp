/*
 * Turns a run into script text as it happens. Two streams meet in one file: frame times, gathered
 * into runs of equal length, and events, each stamped with the time of its frame. BeforeFrame
 * counts a frame first, and the Tee then writes that frame's input through WriteEvent, which
 * closes the pending run, so an event stands after the frames that lead up to it. Focus, pause and
 * screen-size changes wait in applicationEvents_ until BeforeFrame can time them.
 */
#include "platform/input/ScriptRecorder.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Clock.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/InputEvents.h"
#include "platform/input/KeyCode.h"

namespace engine {

// Passes a source's events on to the input system and records each one.
class ScriptRecorder::Tee final : public InputSource, private InputEvents {
public:
    // Owns the wrapped source but only refers to the recorder, so the recorder must outlive the
    // Tee.
    Tee(ScriptRecorder& recorder, std::unique_ptr<InputSource> source)
        : recorder_(recorder), source_(std::move(source)) {}

    // The source calls back into this object, whose handlers write the event and then pass it to
    // `to_`. The target is set only for the length of the call, so a handler must not run outside
    // Poll.
    void Poll(InputEvents& events) override {
        to_ = &events;
        source_->Poll(*this);
        to_ = nullptr;
    }
    bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override {
        return source_->Rumble(device, lowFrequency, highFrequency, seconds);
    }
    bool hasAccelerometer() const override { return source_->hasAccelerometer(); }

private:
    void KeyChanged(int keyCode, bool down) override {
        recorder_.WriteEvent(fmt::format("key {} {}", KeyCode::ScriptName(keyCode), down ? "down" : "up"));
        to_->KeyChanged(keyCode, down);
    }
    void MouseMoved(Vector2 position) override {
        recorder_.WriteEvent("mouse move " + recorder_.Position(position));
        to_->MouseMoved(position);
    }
    void MouseButtonChanged(int button, bool down) override {
        recorder_.WriteEvent(fmt::format("mouse {} {}", button, down ? "down" : "up"));
        to_->MouseButtonChanged(button, down);
    }
    void MouseScrolled(Vector2 delta) override {
        recorder_.WriteEvent(fmt::format("scroll {} {}", delta.x, delta.y));
        to_->MouseScrolled(delta);
    }
    void PointerDown(uint64_t pointer, Vector2 position) override {
        recorder_.WriteEvent(fmt::format("touch {} down {}", recorder_.TouchNumber(pointer, true),
                                         recorder_.Position(position)));
        to_->PointerDown(pointer, position);
    }
    // A touch or a controller the recording never saw begin is left out.
    void PointerMoved(uint64_t pointer, Vector2 position) override {
        // Number 0 means unknown: nothing is written, but the event still goes on to the input
        // system.
        if (const int touch = recorder_.TouchNumber(pointer, false))
            recorder_.WriteEvent(fmt::format("touch {} move {}", touch, recorder_.Position(position)));
        to_->PointerMoved(pointer, position);
    }
    void PointerUp(uint64_t pointer, bool canceled) override {
        if (const int touch = recorder_.TouchNumber(pointer, false))
            recorder_.WriteEvent(fmt::format("touch {} {}", touch, canceled ? "cancel" : "up"));
        // Frees the number only after the line above has used it, so that a later touch can take
        // it again.
        recorder_.ForgetTouch(pointer);
        to_->PointerUp(pointer, canceled);
    }
    // Controllers count up from 1 and a number is not given out again: unplug number 1, plug in
    // another, and it becomes 2. This fits the player's devices_[n - 1] lookup.
    void ControllerAdded(int device, std::string_view name) override {
        recorder_.devices_.emplace_back(device, ++recorder_.pluggedDevices_);
        recorder_.WriteEvent("controller " + Quoted(name));
        to_->ControllerAdded(device, name);
    }
    void ControllerRemoved(int device) override {
        if (const int number = recorder_.DeviceNumber(device))
            recorder_.WriteEvent(fmt::format("unplug {}", number));
        std::erase_if(recorder_.devices_, [device](const auto& entry) { return entry.first == device; });
        to_->ControllerRemoved(device);
    }
    void ControllerButtonChanged(int device, int button, bool down) override {
        if (const int number = recorder_.DeviceNumber(device))
            recorder_.WriteEvent(fmt::format("button {} {} {}", number, button, down ? "down" : "up"));
        to_->ControllerButtonChanged(device, button, down);
    }
    void ControllerAxisChanged(int device, int axis, float value) override {
        if (const int number = recorder_.DeviceNumber(device))
            recorder_.WriteEvent(fmt::format("stick {} {} {}", number, axis, value));
        to_->ControllerAxisChanged(device, axis, value);
    }
    void AccelerationChanged(Vector3 acceleration) override {
        recorder_.WriteEvent(fmt::format("tilt {} {} {}", acceleration.x, acceleration.y, acceleration.z));
        to_->AccelerationChanged(acceleration);
    }
    void TextTyped(std::string_view text) override {
        recorder_.WriteEvent("text " + Quoted(text));
        to_->TextTyped(text);
    }

    ScriptRecorder& recorder_;
    std::unique_ptr<InputSource> source_;
    InputEvents* to_ = nullptr;
};

ScriptRecorder::ScriptRecorder(std::FILE* file) : file_(file) {
    if (Runtime::Exists()) Runtime::Current().AddSubsystem(this);
}

// The runtime may already be gone when the recorder dies, or may never have existed, so that is
// checked first.
ScriptRecorder::~ScriptRecorder() {
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
}

std::unique_ptr<InputSource> ScriptRecorder::Wrap(std::unique_ptr<InputSource> source) {
    return std::make_unique<Tee>(*this, std::move(source));
}

// ---- lines ----------------------------------------------------------------------------------------

void ScriptRecorder::WriteLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
}

// Writes the text as a JSON string, so quotes and line breaks are escaped and the value stays on
// its line. Invalid UTF-8 is replaced rather than making dump throw.
std::string ScriptRecorder::Quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Flips y to count from the top: with a screen 720 high, a y of 700 is written as 20.
std::string ScriptRecorder::Position(Vector2 bottomLeft) const {
    return fmt::format("{} {}", bottomLeft.x, static_cast<float>(Screen::height()) - bottomLeft.y);
}

void ScriptRecorder::WriteComment(std::string_view text) {
    WriteLine(fmt::format("# {}", text));
}

void ScriptRecorder::WriteSeed(uint64_t seed) {
    WriteLine(fmt::format("seed {}", seed));
}

void ScriptRecorder::WriteClock(const InputScript::ClockStart& clock) {
    const DateTime utc = DateTime::FromTicks(clock.utcTicks);
    WriteLine(fmt::format("clock {:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} {}", utc.year, utc.month,
                          utc.day, utc.hour, utc.minute, utc.second, utc.millisecond, clock.utcOffsetSeconds,
                          clock.secondsSinceBoot));
}

void ScriptRecorder::WriteSetting(std::string_view name, std::string_view value) {
    WriteLine(fmt::format("setting {} {}", Quoted(name), Quoted(value)));
}

void ScriptRecorder::WriteStored(const InputScript::StoredValue& stored) {
    // Picks the line's type word from the type the variant holds; whatever is neither int32_t nor
    // float is written as a quoted string.
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int32_t>) {
                WriteLine(fmt::format("stored int {} {}", Quoted(stored.key), value));
            } else if constexpr (std::is_same_v<T, float>) {
                WriteLine(fmt::format("stored float {} {}", Quoted(stored.key), value));
            } else {
                WriteLine(fmt::format("stored string {} {}", Quoted(stored.key), Quoted(value)));
            }
        },
        stored.value);
}

// Remembers the size so that BeforeFrame writes a screen line only once it differs from this one.
void ScriptRecorder::WriteScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
    WriteLine(fmt::format("at 0 screen {} {}", width, height));
}

// Does nothing without pending frames, so it can be called before any line. A run of three frames
// of 0.02 s becomes `frames 3 0.02`; fmt prints the float in the shortest form that reads back as
// the same value.
void ScriptRecorder::FlushFrames() {
    if (runCount_ == 0) return;
    WriteLine(fmt::format("frames {} {}", runCount_, runSeconds_));
    runCount_ = 0;
}

void ScriptRecorder::WriteEvent(std::string_view event) {
    FlushFrames();
    line_.clear();
    fmt::format_to(std::back_inserter(line_), "at {} {}", Time::unscaledTimeAsDouble(), event);
    WriteLine(line_);
}

// ---- the frame ------------------------------------------------------------------------------------

void ScriptRecorder::BeforeFrame(double deltaTime) {
    const auto seconds = static_cast<float>(deltaTime);
    // Frames join a run only when their float length is exactly equal: 0.02, 0.02, 0.05 writes
    // `frames 2 0.02` and starts a new run with 0.05. This frame is counted before any application
    // event is written, so the run in front of such a line includes it.
    if (runCount_ > 0 && seconds != runSeconds_) FlushFrames();
    runSeconds_ = seconds;
    ++runCount_;
    // Focus, pause and the screen's size change before the frame whose time this is.
    const double frameTime = Time::unscaledTimeAsDouble() + static_cast<double>(seconds);
    if (Screen::width() != screenWidth_ || Screen::height() != screenHeight_) {
        screenWidth_ = Screen::width();
        screenHeight_ = Screen::height();
        applicationEvents_.push_back(fmt::format("screen {} {}", screenWidth_, screenHeight_));
    }
    if (applicationEvents_.empty()) return;
    FlushFrames();
    for (const std::string& event : applicationEvents_) WriteLine(fmt::format("at {} {}", frameTime, event));
    applicationEvents_.clear();
}

// Writes the last run, which no later event would close, and pushes buffered text out, as the file
// is not closed here.
void ScriptRecorder::LoopEnded() {
    FlushFrames();
    std::fflush(file_);
}

void ScriptRecorder::ApplicationFocusChanged(bool hasFocus) {
    applicationEvents_.push_back(hasFocus ? "focus on" : "focus off");
}

void ScriptRecorder::ApplicationPauseChanged(bool paused) {
    applicationEvents_.push_back(paused ? "pause on" : "pause off");
}

// ---- numbering ------------------------------------------------------------------------------------

int ScriptRecorder::TouchNumber(uint64_t pointer, bool begins) {
    for (const auto& [known, number] : touches_) {
        if (known == pointer) return number;
    }
    if (!begins) return 0;
    // A new touch takes the lowest number not in use: with 1 and 3 down, the next one is 2.
    int number = 1;
    while (
        std::any_of(touches_.begin(), touches_.end(), [number](const auto& t) { return t.second == number; }))
        ++number;
    touches_.emplace_back(pointer, number);
    return number;
}

void ScriptRecorder::ForgetTouch(uint64_t pointer) {
    std::erase_if(touches_, [pointer](const auto& entry) { return entry.first == pointer; });
}

// Numbers start at 1, so 0 is free to mean a controller that was not recorded.
int ScriptRecorder::DeviceNumber(int device) {
    for (const auto& [known, number] : devices_) {
        if (known == device) return number;
    }
    return 0;
}

}  // namespace engine
