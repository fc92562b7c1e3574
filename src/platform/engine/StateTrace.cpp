/*
 * After each frame the keys that mark changes are serialized into one buffer and compared with the
 * text of the frame before. A difference, or a frame count divisible by the interval, makes the
 * full line get built in a second buffer and written. Both passes run the same registered writers,
 * so a watched key is written twice in such a frame.
 */
#include "platform/engine/StateTrace.h"

#include "platform/engine/FrameProfile.h"
#include "platform/engine/Time.h"
#include "platform/engine/TraceKeys.h"

namespace engine {

StateTrace::StateTrace(std::FILE* file, int every) : file_(file), every_(every < 1 ? 1 : every) {}

bool StateTrace::WatchedKeysChanged() {
    watched_.Begin();
    for (const TraceKeys::Key& key : TraceKeys::keys()) {
        if (!key.marksChange) continue;
        watched_.Key(key.name);
        key.write(watched_);
    }
    watched_.End();
    // The first call counts as a change, so the first frame gets a line.
    if (!first_ && watched_.text() == lastWatched_) return false;
    first_ = false;
    lastWatched_.assign(watched_.text());
    return true;
}

const std::string& StateTrace::LineOfThisFrame() {
    line_.Begin();
    line_.Key("t").Seconds(Time::unscaledTimeAsDouble());
    line_.Key("game_t").Seconds(Time::timeAsDouble());
    line_.Key("frame").Int(Time::frameCount());
    for (const TraceKeys::Key& key : TraceKeys::keys()) {
        line_.Key(key.name);
        key.write(line_);
    }
    const FrameProfile::Sample& work = FrameProfile::lastFrame();
    line_.Key("work_us").BeginObject();
    int64_t phases[FrameProfile::kPhases];
    int64_t total = 0;
    for (size_t i = 0; i < FrameProfile::kPhases; ++i) {
        // Rounds to the nearest microsecond: 1499 ns gives 1, 1500 gives 2. Summing the rounded
        // values keeps "total" equal to the phases shown.
        phases[i] = (work.nanoseconds[i] + 500) / 1000;
        total += phases[i];
    }
    line_.Key("total").Int(total);
    for (size_t i = 0; i < FrameProfile::kPhases; ++i)
        line_.Key(FrameProfile::Name(static_cast<FramePhase>(i))).Int(phases[i]);
    line_.EndObject();
    line_.End();
    return line_.text();
}

void StateTrace::AfterFrame() {
    // Called before the interval test so that lastWatched_ stays current on interval frames too.
    const bool changed = WatchedKeysChanged();
    if (!changed && Time::frameCount() % every_ != 0) return;
    const std::string& text = LineOfThisFrame();
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
}

void StateTrace::LoopEnded() {
    if (file_) std::fflush(file_);
}

}  // namespace engine
