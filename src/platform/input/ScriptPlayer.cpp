/*
 * Plays a timed list of script events into a scripted source and stops the frame loop when a check
 * fails. BeforeFrame hands over the input due in the coming frame, and AfterFrame tests conditions
 * against what that frame produced. While a wait or an outside hold lasts, its time is added to
 * heldSeconds_, which moves the remaining events back by the same amount. Taps, drags and key
 * holds begun in one frame are finished by PlayPendingMoves in later ones, even while the script
 * is held.
 */
#include "platform/input/ScriptPlayer.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine/Mathf.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/ScriptedInputSource.h"

namespace engine {

using Kind = ScriptEvent::Kind;

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, ScriptedInputSource& source, FrameLoop& loop)
    : events_(std::move(events)), source_(source), loop_(loop) {
    // conditions_ runs parallel to events_, one entry per event, so an index fits both. The entry
    // is empty for an event that is no check and for a check that failed to parse. Playing
    // dereferences the entries of checks, so Validate has to succeed first.
    conditions_.reserve(events_.size());
    for (const ScriptEvent& event : events_) {
        if (!event.isCheck()) {
            conditions_.emplace_back();
            continue;
        }
        auto parsed = TraceCondition::Parse(event.words);
        if (auto* condition = std::get_if<TraceCondition>(&parsed)) {
            conditions_.emplace_back(std::move(*condition));
        } else {
            conditions_.emplace_back();
        }
    }
}

std::optional<ScriptError> ScriptPlayer::Validate() const {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (!events_[i].isCheck()) continue;
        if (!conditions_[i]) {
            // The constructor kept no error text, so the words are parsed again to get the
            // message.
            auto parsed = TraceCondition::Parse(events_[i].words);
            return ScriptError{events_[i].line, std::get<std::string>(parsed)};
        }
        if (std::string problem = conditions_[i]->Validate(); !problem.empty())
            return ScriptError{events_[i].line, std::move(problem)};
    }
    return std::nullopt;
}

void ScriptPlayer::Tap(Vector2 pixel) {
    // Only queued here; the next BeforeFrame presses it, and the one after that lifts it.
    tapsToPress_.push_back(FromTopLeft(pixel.x, pixel.y));
}

bool ScriptPlayer::finished() const {
    // The last event being played is not enough: a tap still needs its lift, and a hold its
    // release.
    return next_ >= events_.size() && !waiting_ && dueExpects_.empty() && releases_.empty() &&
           tapsToPress_.empty() && tapsToLift_.empty() && drags_.empty();
}

Vector2 ScriptPlayer::FromTopLeft(float x, float y) {
    // Flips y from top-down to bottom-up: on a screen 720 high, y = 100 becomes 620. The height is
    // read at each call, so a size change affects the events after it.
    return {x, static_cast<float>(Screen::height()) - y};
}

void ScriptPlayer::BeforeFrame(double deltaTime) {
    // The time of the coming frame, which the clock has not reached yet.
    const double frameTime = Time::unscaledTimeAsDouble() + deltaTime;
    // Runs before the hold check, so fingers still lift and keys are still released during a wait.
    PlayPendingMoves(frameTime);
    if (outsideHold_ || waiting_) {
        heldSeconds_ += deltaTime;
        return;
    }
    // After four held frames of 0.25 s, an event at 2.5 plays when the frame time reaches 3.5.
    const double scriptTime = frameTime - heldSeconds_;
    // The small tolerance keeps rounding in the summed frame times from pushing an event to the
    // next frame. Events go strictly in list order, so one that is not due holds back those behind
    // it.
    while (next_ < events_.size() && events_[next_].at <= scriptTime + 1e-9) {
        const ScriptEvent& event = events_[next_];
        if (event.kind == Kind::Wait) {
            // next_ moves past the wait now, and the stored index keeps it for CheckWait. Events
            // behind it stay unplayed until the wait ends.
            waiting_ = next_++;
            waitStarted_ = frameTime;
            return;
        }
        if (event.kind == Kind::Expect) {
            // Checked after the frame, once the game has seen the input played in it.
            dueExpects_.push_back(next_++);
            continue;
        }
        Play(event, frameTime);
        ++next_;
    }
}

// Lifts last frame's taps, presses new ones, moves drags on and lets go of holds that are over.
void ScriptPlayer::PlayPendingMoves(double frameTime) {
    // Lifting comes before pressing; the other way round, a new tap would go down and up in the
    // same call.
    for (uint64_t pointer : tapsToLift_) source_.TouchUp(pointer);
    tapsToLift_.clear();
    for (const Vector2 pixel : tapsToPress_) {
        source_.TouchDown(nextPointer_, pixel);
        tapsToLift_.push_back(nextPointer_++);
    }
    tapsToPress_.clear();
    for (auto drag = drags_.begin(); drag != drags_.end();) {
        // The finger lifts one frame after reaching the end, so the final position is seen as a
        // move first.
        if (drag->arrived) {
            source_.TouchUp(drag->pointer);
            drag = drags_.erase(drag);
            continue;
        }
        // A 0.5 s drag begun at 1.0 is halfway at 1.25. A duration of zero jumps to the end on the
        // first move and avoids a division by zero.
        const double progress = drag->seconds > 0 ? (frameTime - drag->start) / drag->seconds : 1;
        const float t = static_cast<float>(std::clamp(progress, 0.0, 1.0));
        source_.TouchMove(drag->pointer, Vector2::Lerp(drag->from, drag->to, t));
        drag->arrived = progress >= 1;
        ++drag;
    }
    for (auto release = releases_.begin(); release != releases_.end();) {
        // Compared with frame time, not script time, so a hold runs out during a wait as well.
        if (frameTime + 1e-9 < release->at) {
            ++release;
            continue;
        }
        source_.ReleaseKey(release->code);
        release = releases_.erase(release);
    }
}

void ScriptPlayer::Play(const ScriptEvent& event, double frameTime) {
    // Scripts number controllers from 1 in the order they were plugged in. An unknown number gives
    // 0, and the event is skipped. Unplugging keeps the entry, so later numbers do not shift.
    auto device = [&](int number) -> int {
        if (number < 1 || static_cast<size_t>(number) > devices_.size()) return 0;
        return devices_[static_cast<size_t>(number) - 1];
    };
    switch (event.kind) {
        case Kind::Key:
            event.down ? source_.PressKey(event.code) : source_.ReleaseKey(event.code);
            break;
        case Kind::Hold:
            source_.PressKey(event.code);
            releases_.push_back({frameTime + event.seconds, event.code});
            break;
        case Kind::Tap:
            source_.TouchDown(nextPointer_, FromTopLeft(event.x, event.y));
            // This frame's lifts are already done, so the tap stays down until the next
            // BeforeFrame.
            tapsToLift_.push_back(nextPointer_++);
            break;
        case Kind::Drag: {
            const Vector2 from = FromTopLeft(event.x, event.y);
            source_.TouchDown(nextPointer_, from);
            drags_.push_back(
                {nextPointer_++, frameTime, event.seconds, from, FromTopLeft(event.x2, event.y2), false});
            break;
        }
        // These use the pointer id given in the script and stay down until the script lifts or
        // cancels them; finished does not wait for them.
        case Kind::Touch:
            switch (event.touch) {
                case ScriptEvent::TouchPhase::Down:
                    source_.TouchDown(static_cast<uint64_t>(event.code), FromTopLeft(event.x, event.y));
                    break;
                case ScriptEvent::TouchPhase::Move:
                    source_.TouchMove(static_cast<uint64_t>(event.code), FromTopLeft(event.x, event.y));
                    break;
                case ScriptEvent::TouchPhase::Up:
                    source_.TouchUp(static_cast<uint64_t>(event.code));
                    break;
                case ScriptEvent::TouchPhase::Cancel:
                    source_.TouchCancel(static_cast<uint64_t>(event.code));
                    break;
            }
            break;
        case Kind::MouseMove:
            source_.MoveMouse(FromTopLeft(event.x, event.y));
            break;
        case Kind::MouseButton:
            event.down ? source_.PressMouseButton(event.code) : source_.ReleaseMouseButton(event.code);
            break;
        case Kind::Scroll:
            source_.Scroll({event.x, event.y});
            break;
        case Kind::Controller:
            devices_.push_back(source_.PlugController(event.text));
            break;
        case Kind::Button:
            if (const int id = device(event.code)) source_.SetControllerButton(id, event.index, event.down);
            break;
        case Kind::Stick:
            if (const int id = device(event.code)) source_.SetControllerAxis(id, event.index, event.x);
            break;
        case Kind::Unplug:
            if (const int id = device(event.code)) source_.UnplugController(id);
            break;
        case Kind::Tilt:
            source_.SetAcceleration({event.x, event.y, event.z});
            break;
        // Focus, pause, screen size and quit bypass the source and take effect at once, before the
        // frame runs.
        case Kind::Focus:
            Runtime::Current().SendApplicationFocus(event.down);
            break;
        case Kind::Pause:
            Runtime::Current().SendApplicationPause(event.down);
            break;
        case Kind::ScreenSize:
            Screen::SetSize(event.code, event.index);
            break;
        case Kind::Text:
            source_.TypeText(event.text);
            break;
        case Kind::Quit:
            Runtime::Current().RequestQuit();
            break;
        // BeforeFrame takes these out before calling Play.
        case Kind::Expect:
        case Kind::Wait:
            break;
    }
}

void ScriptPlayer::AfterFrame() {
    // Expects go first, so if a wait times out in the same frame, the failed expect is the one
    // reported.
    CheckExpects();
    if (waiting_) CheckWait(Time::unscaledTimeAsDouble());
}

void ScriptPlayer::CheckExpects() {
    for (size_t index : dueExpects_) {
        const TraceCondition& condition = *conditions_[index];
        if (condition.Holds()) continue;
        Fail(kExpectFailed, fmt::format("line {}: expected {}, but it is {}", events_[index].line,
                                        condition.Describe(), condition.Actual()));
        // One failure ends the run, so the remaining expects of this frame are dropped unchecked.
        break;
    }
    dueExpects_.clear();
}

void ScriptPlayer::CheckWait(double now) {
    const size_t index = *waiting_;
    const TraceCondition& condition = *conditions_[index];
    // Tested before the time limit, so a condition that comes true in the very last frame still
    // passes.
    if (condition.Holds()) {
        waiting_.reset();
        return;
    }
    const ScriptEvent& wait = events_[index];
    // A 1.5 s wait started at 2.0 fails in the first frame at 3.5 or later.
    if (now - waitStarted_ + 1e-9 < wait.seconds) return;
    Fail(kWaitTimedOut, fmt::format("line {}: waited {} s for {}, but it is {}", wait.line, wait.seconds,
                                    condition.Describe(), condition.Actual()));
    waiting_.reset();
}

void ScriptPlayer::Fail(int status, std::string message) {
    // The first failure keeps its message and status; later ones change neither.
    if (!failure_.empty()) return;
    failure_ = std::move(message);
    loop_.Stop(status);
}

}  // namespace engine
