/*
 * With a fixed delivery readiness is ignored: work started in frame 100 with 3 fixed frames is due
 * from frame 103 on.
 */
#include "platform/engine/WorkDelivery.h"

#include "platform/engine/Time.h"

namespace engine {

bool WorkDelivery::DueNow(int64_t startFrame, bool ready) {
    if (fixedFrames_ == 0) return ready;
    return Time::frameCount() >= startFrame + fixedFrames_;
}

}  // namespace engine
