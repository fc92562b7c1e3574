// Answers from other threads: as soon as ready in a normal run, at a fixed frame in a replayable one.
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/WorkDelivery.h"

namespace {

TEST(WorkDelivery, ReadyAnswersComeAtOnceUnlessTheRunMustReplay) {
    engine::Runtime runtime;
    runtime.Frame(0.02f);  // frame 1: the work starts
    const int64_t started = 1;
    EXPECT_TRUE(engine::WorkDelivery::DueNow(started, true));
    EXPECT_FALSE(engine::WorkDelivery::DueNow(started, false));

    engine::WorkDelivery::SetFixedFrames(3);
    std::vector<bool> due;
    for (int frame = 2; frame <= 5; ++frame) {
        runtime.Frame(0.02f);
        // Ready early or late, the answer comes in frame 4 (and stays due after it).
        due.push_back(engine::WorkDelivery::DueNow(started, frame == 2));
    }
    engine::WorkDelivery::SetFixedFrames(0);
    EXPECT_EQ(due, (std::vector<bool>{false, false, true, true}));
}

}  // namespace
