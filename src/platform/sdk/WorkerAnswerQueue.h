// Answers of a local SDK service, each due a number of frames (or seconds of real time) after its call. When
// one falls due it runs on a worker thread of its own (joined before Pump returns), so the game meets the
// same threading a phone's SDK gives it while a run stays the same frame for frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class WorkerAnswerQueue {
public:
    // Runs `answer` on a worker thread `frames` frames from now (0: in the next Pump).
    void Schedule(int frames, std::function<void()> answer);
    // Runs `answer` on a worker thread once `seconds` of real time have passed.
    void ScheduleAfterSeconds(double seconds, std::function<void()> answer);
    // Delivers what is due this frame.
    void Pump();
    void Clear() { pending_.clear(); }
    bool empty() const { return pending_.empty(); }

    static void RunOnWorker(const std::function<void()>& work);

private:
    struct Pending {
        int64_t dueFrame;
        double dueTime;
        std::function<void()> answer;
    };
    std::vector<Pending> pending_;
};

}  // namespace engine
