// Plays an input script into a scripted input source, in the frame loop: before each frame, every
// event whose time has come (the frame's unscaled time is at or past it) goes to the source, to be
// seen at that frame's input sample. Holds, taps and drags are played out over the frames they take
// (a tap is down in one frame and up in the next; a drag moves once per frame). Focus, pause and
// screen-size lines reach the runtime and the screen directly.
//
// The script's clock is the unscaled time minus the time the script was held: a `wait` holds it until
// its condition holds (checked at the end of each frame), and so may an outside step (the start
// route). An `expect` is checked at the end of the frame its time comes in. A wait that runs out
// stops the loop with kWaitTimedOut, an expect that fails with kExpectFailed; failure() says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/TraceCondition.h"
#include "platform/engine/Vector.h"
#include "platform/input/InputScript.h"

namespace engine {

class ScriptedInputSource;

class ScriptPlayer final : public FrameLoop::Observer {
public:
    static constexpr int kWaitTimedOut = 3;
    static constexpr int kExpectFailed = 4;
    // Script touches (taps, drags) use pointer ids from here on; `touch` lines use their own ids.
    static constexpr uint64_t kFirstTapPointer = 1u << 24;

    ScriptPlayer(std::vector<ScriptEvent> events, ScriptedInputSource& source, FrameLoop& loop);

    // The first condition that names a key or a value the trace does not have (call once the game's
    // keys are registered), or none.
    std::optional<ScriptError> Validate() const;

    // While held, no line of the script plays and its clock stands still.
    void SetHeld(bool held) { outsideHold_ = held; }
    // A tap at a pixel (top-left origin): down in the coming frame, up in the one after.
    void Tap(Vector2 pixel);

    // Every line has played, and every hold, tap and drag is over.
    bool finished() const;
    const std::string& failure() const { return failure_; }

    // FrameLoop::Observer
    void BeforeFrame(double deltaTime) override;
    void AfterFrame() override;

private:
    struct Release {
        double at;
        int code;
    };
    struct Drag {
        uint64_t pointer;
        double start, seconds;
        Vector2 from, to;
        bool arrived;
    };

    void Play(const ScriptEvent& event, double frameTime);
    void PlayPendingMoves(double frameTime);
    void CheckExpects();
    void CheckWait(double frameTime);
    void Fail(int status, std::string message);
    static Vector2 FromTopLeft(float x, float y);

    std::vector<ScriptEvent> events_;
    std::vector<std::optional<TraceCondition>> conditions_;  // per event: its parsed condition
    ScriptedInputSource& source_;
    FrameLoop& loop_;
    size_t next_ = 0;
    double heldSeconds_ = 0;
    bool outsideHold_ = false;
    // The wait being waited for (an index into events_) and when it began, in unscaled time.
    std::optional<size_t> waiting_;
    double waitStarted_ = 0;
    std::vector<size_t> dueExpects_;
    std::vector<Release> releases_;
    std::vector<Vector2> tapsToPress_;  // bottom-left pixels
    std::vector<uint64_t> tapsToLift_;
    std::vector<Drag> drags_;
    std::vector<int> devices_;  // script device n is devices_[n - 1]
    uint64_t nextPointer_ = kFirstTapPointer;
    std::string failure_;
};

}  // namespace engine
