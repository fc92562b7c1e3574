/*
 * Runs sequences that wait for an HTTP answer and checks when and with what they resume.
 * AwaitAnswer starts a text request, suspends on it and copies the result into an Outcome owned by
 * the test, while the test steps frames and reads that Outcome. Since the sequence writes through
 * a reference, the Outcome has to outlive it.
 */
#include <gtest/gtest.h>

#include "DevServerFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpWait.h"

using engine::HttpError;
using engine::HttpRequest;
using engine::HttpRequestOptions;
using engine::HttpResponse;
using engine::Sequence;

namespace {

struct Owner : engine::Component {};

struct Outcome {
    bool resumed = false;
    HttpError error = HttpError::None;
    long code = 0;
    int frameResumed = -1;
};

// The url is taken by value so that the coroutine keeps its own copy across the suspension;
// outcome stays a reference to the caller's object.
Sequence AwaitAnswer(std::string url, double timeout, Outcome& outcome) {
    HttpRequestOptions options;
    options.timeoutSeconds = timeout;
    HttpRequest request = HttpRequest::GetText(std::move(url), options);
    const HttpResponse& answer = co_await engine::HttpAnswer(request);
    outcome.resumed = true;
    outcome.error = answer.error;
    outcome.code = answer.responseCode;
    outcome.frameResumed = engine::Time::frameCount();
}

class HttpWaitTest : public DevServerFixture {
protected:
    Owner* MakeOwner() { return engine::GameObject::Create("owner")->AddComponent<Owner>(); }
};

}  // namespace

TEST_F(HttpWaitTest, ASequenceResumesWithTheAnswer) {
    Outcome outcome;
    MakeOwner()->StartSequence(AwaitAnswer(Primary("/ad/1.json"), 10, outcome));
    EXPECT_FALSE(outcome.resumed) << "never answered before a frame";
    ASSERT_TRUE(PumpUntil([&] { return outcome.resumed; }));
    EXPECT_EQ(outcome.error, HttpError::None);
    EXPECT_EQ(outcome.code, 200);

    // A request that is already done does not wait at all.
    Outcome instant;
    // The request has already failed when it is awaited, so the sequence runs to its end inside
    // StartSequence and no frame is pumped here.
    MakeOwner()->StartSequence(AwaitAnswer("http://insecure.invalid/", 10, instant));
    EXPECT_TRUE(instant.resumed);
    EXPECT_EQ(instant.error, HttpError::InvalidUrl);
}

// A hanging server costs the frame loop nothing: frames keep coming, each one short, until the
// request's own time-out ends the wait.
TEST_F(HttpWaitTest, TheFrameLoopKeepsSteppingWhileTheServerHangs) {
    Outcome outcome;
    MakeOwner()->StartSequence(AwaitAnswer(Primary("/ad/1.json?fault=hang"), 1.0, outcome));
    const int firstFrame = engine::Time::frameCount();
    double longestFrame = 0;
    const auto start = Clock::now();
    // The ten-second bound ends the loop if the sequence never resumes; the request's own limit is
    // one second.
    while (!outcome.resumed && Clock::now() - start < std::chrono::seconds(10)) {
        const auto before = Clock::now();
        runtime_.Frame(0.016f);
        longestFrame = std::max(longestFrame, std::chrono::duration<double>(Clock::now() - before).count());
        std::this_thread::yield();
    }
    ASSERT_TRUE(outcome.resumed);
    EXPECT_EQ(outcome.error, HttpError::Timeout);
    EXPECT_GT(outcome.frameResumed - firstFrame, 20) << "frames went on while the request waited";
    // A quarter of a second lies well below the one-second time-out, so a frame that blocked until
    // the time-out would fail here.
    EXPECT_LT(longestFrame, 0.25) << "no frame waited for the network";
}

TEST_F(HttpWaitTest, StoppingTheSequenceOrDestroyingItsOwnerCancelsTheRequest) {
    Outcome stopped, destroyed;
    Owner* first = MakeOwner();
    engine::SequenceHandle handle =
        first->StartSequence(AwaitAnswer(Primary("/ad/1.json?fault=hang"), 30, stopped));
    Owner* second = MakeOwner();
    second->StartSequence(AwaitAnswer(Primary("/ad/2.json?fault=hang"), 30, destroyed));
    EXPECT_EQ(client_->openRequestCount(), 2u);

    handle.Stop();
    EXPECT_EQ(client_->openRequestCount(), 1u);
    engine::Destroy(&second->gameObject());
    // Stopping through the handle shows in the count at once; after Destroy one frame is run
    // before the count is read.
    runtime_.Frame(0.016f);
    EXPECT_EQ(client_->openRequestCount(), 0u);
    EXPECT_FALSE(stopped.resumed);
    EXPECT_FALSE(destroyed.resumed);
}
