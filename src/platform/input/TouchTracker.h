// Turns pointer downs, moves and ups into the frame's touches with ids and phases. A touch reads Began
// in its first frame, then Moved or Stationary, then Ended (or Canceled) in one last frame before it
// is gone; one that begins and ends between two frames still shows Began, then Ended.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/Touch.h"

namespace engine {

class TouchTracker {
public:
    static constexpr float kMultiTapSeconds = 0.3f;
    static constexpr float kMultiTapPixels = 50;

    TouchTracker();

    // Before the frame's events: touches that ended last frame go.
    void BeginFrame();
    void Down(uint64_t pointer, Vector2 position, double now);
    void Move(uint64_t pointer, Vector2 position);
    void Up(uint64_t pointer, bool canceled, double now);
    void CancelAll(double now);
    // After the frame's events: phases and deltas.
    void EndFrame(double now);

    int count() const { return static_cast<int>(records_.size()); }
    // In the order the touches began.
    const Touch& Get(int index) const { return records_[static_cast<size_t>(index)].touch; }

private:
    struct Record {
        Touch touch;
        uint64_t pointer = 0;
        Vector2 framePosition;  // position at the start of this frame
        double lastChange = 0;
        bool beganThisFrame = true;
        bool ending = false;
        bool canceled = false;
    };
    Record* Find(uint64_t pointer);
    int FreeFingerId() const;

    std::vector<Record> records_;
    double lastTapTime_ = -1;
    Vector2 lastTapPosition_;
    int lastTapCount_ = 0;
};

}  // namespace engine
