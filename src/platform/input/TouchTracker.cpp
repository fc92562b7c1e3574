/*
 * Keeps one record per pointer and turns raw downs, moves and ups into per-frame touch states. A
 * frame runs BeginFrame, then the pointer events, then EndFrame: events only store positions and
 * flags, and EndFrame derives phases and deltas from them.
 */
#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace engine {

TouchTracker::TouchTracker() {
    records_.reserve(16);
}

TouchTracker::Record* TouchTracker::Find(uint64_t pointer) {
    for (Record& record : records_) {
        // Ending records are skipped, so a pointer that goes down again in the same frame gets a
        // new record while the old one still reports its end.
        if (record.pointer == pointer && !record.ending) return &record;
    }
    return nullptr;
}

int TouchTracker::FreeFingerId() const {
    // With ids 0 and 2 held this gives 1. Records that are ending still hold their id.
    for (int id = 0;; ++id) {
        const bool taken = std::any_of(records_.begin(), records_.end(),
                                       [id](const Record& record) { return record.touch.fingerId == id; });
        if (!taken) return id;
    }
}

void TouchTracker::BeginFrame() {
    // Tests the reported phase, not `ending`: a touch that began and ended within one frame has
    // only shown Began and must stay for its last frame.
    std::erase_if(records_, [](const Record& record) {
        return record.touch.phase == Touch::Phase::Ended || record.touch.phase == Touch::Phase::Canceled;
    });
    for (Record& record : records_) record.framePosition = record.touch.position;
}

void TouchTracker::Down(uint64_t pointer, Vector2 position, double now) {
    if (Find(pointer)) {
        Move(pointer, position);
        return;
    }
    Record record;
    record.pointer = pointer;
    record.touch.fingerId = FreeFingerId();
    record.touch.position = record.touch.rawPosition = record.framePosition = position;
    record.lastChange = now;
    // A down 0.2 s after the last tap's up and 30 pixels away counts as tap 2; at 0.4 s it starts
    // again at 1.
    const bool repeat = now - lastTapTime_ <= kMultiTapSeconds &&
                        Vector2::Distance(position, lastTapPosition_) <= kMultiTapPixels;
    record.touch.tapCount = repeat ? lastTapCount_ + 1 : 1;
    records_.push_back(record);
}

void TouchTracker::Move(uint64_t pointer, Vector2 position) {
    if (Record* record = Find(pointer)) record->touch.position = position;
}

void TouchTracker::Up(uint64_t pointer, bool canceled, double now) {
    Record* record = Find(pointer);
    if (!record) return;
    record->ending = true;
    record->canceled = canceled;
    if (!canceled) {
        lastTapTime_ = now;
        lastTapPosition_ = record->touch.position;
        lastTapCount_ = record->touch.tapCount;
    }
}

void TouchTracker::CancelAll(double now) {
    for (Record& record : records_) {
        if (!record.ending) Up(record.pointer, true, now);
    }
}

void TouchTracker::EndFrame(double now) {
    for (Record& record : records_) {
        Touch& touch = record.touch;
        touch.deltaPosition = touch.position - record.framePosition;
        const bool moved = !(touch.position == record.framePosition);
        if (record.beganThisFrame) {
            record.beganThisFrame = false;
            touch.phase = Touch::Phase::Began;
            touch.deltaPosition = Vector2::zero;
            touch.deltaTime = 0;
            continue;
        }
        // A stationary touch keeps its old deltaTime.
        if (moved) {
            touch.deltaTime = static_cast<float>(now - record.lastChange);
            record.lastChange = now;
        }
        if (record.ending) {
            touch.phase = record.canceled ? Touch::Phase::Canceled : Touch::Phase::Ended;
        } else {
            touch.phase = moved ? Touch::Phase::Moved : Touch::Phase::Stationary;
        }
    }
}

}  // namespace engine
