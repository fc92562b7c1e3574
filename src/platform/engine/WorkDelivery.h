// When an answer worked out on another thread (a navigation build, an HTTP answer, an SDK callback)
// reaches the game. In a normal run: in the first frame in which it is ready. In a run that must
// replay (--seed): at a point fixed by frame count, exactly fixedFrames() frames after the work was
// started, the main thread waiting for the worker there if it is not done yet, so a replay sees every
// answer in the same frame however fast the machine and the network are.
//
// A service keeps the frame its work started in (Time::frameCount()) and asks DueNow every frame:
//
//     if (WorkDelivery::DueNow(job.startFrame, job.future.wait_for(0s) == std::future_status::ready)) {
//         job.future.wait();        // only blocks under a fixed delivery
//         Deliver(job.future.get());
//     }
#pragma once

#include <cstdint>

namespace engine {

class WorkDelivery {
public:
    // 0 (the default): as soon as ready. The session sets it for replayable runs.
    static void SetFixedFrames(int frames) { fixedFrames_ = frames < 0 ? 0 : frames; }
    static int fixedFrames() { return fixedFrames_; }

    // Whether work started in frame `startFrame`, ready or not, is to be delivered in this frame.
    static bool DueNow(int64_t startFrame, bool ready);

private:
    static inline int fixedFrames_ = 0;
};

}  // namespace engine
