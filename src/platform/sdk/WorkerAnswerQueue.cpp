/*
 * Keeps answers until the frame number and real time each has been given are both reached; Pump
 * then delivers them, blocking its caller meanwhile.
 */
#include "platform/sdk/WorkerAnswerQueue.h"

#include <thread>
#include <utility>

#include "platform/engine/Time.h"

namespace engine {

void WorkerAnswerQueue::Schedule(int frames, std::function<void()> answer) {
    // Both conditions are stored, and the unused one is 0, leaving the other to decide.
    pending_.push_back({Time::frameCount() + (frames < 0 ? 0 : frames), 0, std::move(answer)});
}

void WorkerAnswerQueue::ScheduleAfterSeconds(double seconds, std::function<void()> answer) {
    pending_.push_back({0, Time::unscaledTimeAsDouble() + seconds, std::move(answer)});
}

void WorkerAnswerQueue::Pump() {
    // Taken out first: an answer may schedule the next one.
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueFrame <= Time::frameCount() && it->dueTime <= Time::unscaledTimeAsDouble()) {
            due.push_back(std::move(it->answer));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Each is joined before the next starts, so answers of one Pump never overlap.
    for (const auto& answer : due) RunOnWorker(answer);
}

void WorkerAnswerQueue::RunOnWorker(const std::function<void()>& work) {
    std::thread worker(work);
    worker.join();
}

}  // namespace engine
