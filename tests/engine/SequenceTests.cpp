/*
 * Checks coroutine sequences that belong to a component: when their waits end, how they nest and
 * what stops them early. Each test creates a Runtime, then an owner object, starts a sequence on
 * it and steps time with Frame, looking at a log or at captured variables between the steps.
 * Starting a sequence runs its body at once up to the first wait, so its first effects show before
 * any frame has run. Sequences hold references to logs and locals, which must stay alive for as
 * long as the sequence can resume.
 */
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "support/EventLog.h"

using engine::GameObject;
using engine::Runtime;
using engine::Sequence;
using testing_support::EventLog;

namespace {

struct Owner : engine::Component {};

Owner* MakeOwner() {
    return GameObject::Create("owner")->AddComponent<Owner>();
}

// The coroutine keeps the reference to the log, not a copy. Awaiting another Sequence runs it as
// part of this one, and "end" is logged after the inner one has finished.
Sequence Steps(EventLog& log, Sequence (*inner)(EventLog&) = nullptr) {
    log.Add("begin");
    co_await engine::NextFrame();
    log.Add("after frame");
    if (inner) co_await inner(log);
    log.Add("end");
}

Sequence Inner(EventLog& log) {
    log.Add("inner begin");
    co_await engine::Seconds(0.05f);
    log.Add("inner end");
}

}  // namespace

TEST(Sequences, StartRunsToTheFirstWaitThenResumesAfterUpdate) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Owner* owner = MakeOwner();
    engine::SequenceHandle handle = owner->StartSequence(Steps(log));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(handle.IsRunning());
    // One frame is enough to finish: after the single wait the body runs to its end without
    // stopping again.
    runtime.Frame(0.02f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin", "after frame", "end"}));
    EXPECT_FALSE(handle.IsRunning());
}

namespace {

// Starts a one-frame wait from inside the first frame, in Update or in FixedUpdate, and notes in
// which frame the wait ended.
struct StartsAFrameWait : engine::Component {
    bool fromFixedUpdate = false;
    // -1 means not yet. Wait sets startedIn before its first wait, hence within StartSequence
    // itself, so the checks in Update and FixedUpdate start one sequence even if they are called
    // again.
    int64_t startedIn = -1, resumedIn = -1;

protected:
    void Update() override {
        if (!fromFixedUpdate && startedIn < 0) StartSequence(Wait());
    }
    void FixedUpdate() override {
        if (fromFixedUpdate && startedIn < 0) StartSequence(Wait());
    }

private:
    Sequence Wait() {
        startedIn = engine::Time::frameCount();
        co_await engine::NextFrame();
        resumedIn = engine::Time::frameCount();
    }
};

}  // namespace

TEST(Sequences, AFrameWaitStartedInsideAFrameEndsInTheNextFrame) {
    for (const bool fromFixedUpdate : {false, true}) {
        SCOPED_TRACE(fromFixedUpdate ? "started in FixedUpdate" : "started in Update");
        Runtime runtime;
        auto* owner = GameObject::Create("owner")->AddComponent<StartsAFrameWait>();
        owner->fromFixedUpdate = fromFixedUpdate;
        runtime.Frame(0.02f);
        // Makes sure the first frame really ran the chosen callback; otherwise the check that
        // nothing has resumed would pass for the wrong reason.
        ASSERT_GE(owner->startedIn, 0);
        EXPECT_EQ(owner->resumedIn, -1) << "not resumed in the frame that started it";
        runtime.Frame(0.02f);
        EXPECT_EQ(owner->resumedIn, owner->startedIn + 1);
    }
}

TEST(Sequences, NestedSequenceRunsToItsEndBeforeTheCallerGoesOn) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    MakeOwner()->StartSequence(Steps(log, &Inner));
    runtime.Frame(0.02f);
    EXPECT_EQ(log.lines.back(), "inner begin");
    runtime.Frame(0.02f);
    runtime.Frame(0.02f);
    EXPECT_EQ(log.lines.back(), "inner begin") << "0.04 s of the 0.05 s wait";
    // The inner wait began in the first frame. Two more frames make 0.04 s and this one 0.06 s,
    // past the 0.05 s, so the inner end and the outer end come in the same frame.
    runtime.Frame(0.02f);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"begin", "after frame", "inner begin", "inner end", "end"}));
}

TEST(Sequences, TimeScaleZeroStopsScaledWaitsButNotRealOnes) {
    Runtime runtime;
    bool scaledDone = false, realDone = false, fixedDone = false;
    Owner* owner = MakeOwner();
    // A coroutine made from a lambda reads its captures through the lambda object. It is therefore
    // kept in a named variable and not called as a temporary, which would be gone by the first
    // resumption.
    auto scaled = [&]() -> Sequence {
        co_await engine::Seconds(0.1f);
        scaledDone = true;
    };
    auto real = [&]() -> Sequence {
        co_await engine::RealSeconds(0.1f);
        realDone = true;
    };
    auto fixed = [&]() -> Sequence {
        co_await engine::FixedStep();
        fixedDone = true;
    };
    engine::Time::SetTimeScale(0);
    owner->StartSequence(scaled());
    owner->StartSequence(real());
    owner->StartSequence(fixed());
    // Half a second of real time passes, five times the real wait, while scaled time stands still
    // and no fixed step comes due.
    for (int i = 0; i < 10; ++i) runtime.Frame(0.05f);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    EXPECT_FALSE(fixedDone);
    engine::Time::SetTimeScale(1);
    // 0.15 s of scaled time now passes, enough for the 0.1 s wait and for a fixed step.
    for (int i = 0; i < 3; ++i) runtime.Frame(0.05f);
    EXPECT_TRUE(scaledDone);
    EXPECT_TRUE(fixedDone);
}

TEST(Sequences, DeactivatingOrDestroyingTheOwnerStopsThem) {
    Runtime runtime;
    int ticks = 0;
    auto ticker = [&]() -> Sequence {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    };
    Owner* owner = MakeOwner();
    engine::SequenceHandle handle = owner->StartSequence(ticker());
    runtime.Frame(0.02f);
    // One tick comes from the start and one from the frame.
    EXPECT_EQ(ticks, 2);
    owner->gameObject().SetActive(false);
    // Deactivating stops the sequence at once, without waiting for a frame.
    EXPECT_FALSE(handle.IsRunning());
    runtime.Frame(0.02f);
    EXPECT_EQ(ticks, 2);
    owner->gameObject().SetActive(true);
    EXPECT_EQ(ticks, 2) << "reactivation does not restart a stopped sequence";

    handle = owner->StartSequence(ticker());
    engine::Destroy(&owner->gameObject());
    runtime.Frame(0.02f);
    // The new start adds the third tick, and the frame after Destroy must not add a fourth.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(runtime.runningSequenceCount(), 0u);
}

TEST(Sequences, AHandleStopsItsSequenceEvenFromInsideIt) {
    Runtime runtime;
    Owner* owner = MakeOwner();
    // Declared before the lambda so that it can be captured. It is filled when StartSequence
    // returns, after the body has reached its first wait, so the body may use it only after that
    // wait.
    engine::SequenceHandle self;
    int steps = 0;
    auto selfStopping = [&]() -> Sequence {
        ++steps;
        co_await engine::NextFrame();
        ++steps;
        self.Stop();
        co_await engine::NextFrame();
        ++steps;
    };
    self = owner->StartSequence(selfStopping());
    for (int i = 0; i < 3; ++i) runtime.Frame(0.02f);
    // The wait that follows Stop is never resumed, so the third step does not happen.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.IsRunning());

    int otherSteps = 0;
    auto counting = [&]() -> Sequence {
        for (;;) {
            ++otherSteps;
            // Even a wait of zero seconds suspends; otherwise this loop would never give control
            // back to StartSequence.
            co_await engine::Seconds(0);
        }
    };
    engine::SequenceHandle other = owner->StartSequence(counting());
    owner->StopSequence(other);
    runtime.Frame(0.02f);
    EXPECT_EQ(otherSteps, 1);
}

TEST(Sequences, UntilEndOfFrameAndExceptions) {
    Runtime runtime;
    Owner* owner = MakeOwner();
    bool flag = false;
    std::vector<std::string> order;
    auto waiter = [&]() -> Sequence {
        co_await engine::Until([&] { return flag; });
        order.push_back("until");
        co_await engine::EndOfFrame();
        order.push_back("end of frame");
    };
    owner->StartSequence(waiter());
    runtime.Frame(0.02f);
    EXPECT_TRUE(order.empty());
    flag = true;
    runtime.Frame(0.02f);
    // The condition is tested again in a later frame, and the end-of-frame wait finishes within
    // that same frame.
    EXPECT_EQ(order, (std::vector<std::string>{"until", "end of frame"}));

    auto thrower = [&]() -> Sequence {
        // The wait moves the throw into the frame loop, so the exception comes up while the
        // runtime resumes the sequence and not inside StartSequence.
        co_await engine::NextFrame();
        throw std::runtime_error("boom");
    };
    engine::SequenceHandle failing = owner->StartSequence(thrower());
    runtime.Frame(0.02f);
    EXPECT_FALSE(failing.IsRunning()) << "an exception ends the sequence, not the game";
}
