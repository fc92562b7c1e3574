// The HTTP service: one worker thread runs every request on libcurl's multi interface, and the
// answers are handed to the main thread at the start of each frame (the input-sample hook), where
// requests read as done and their callbacks run. Nothing here blocks the main thread: sending and
// cancelling only queue work for the worker.
//
// A host makes one client after the runtime (it joins the frame as a subsystem and answers the
// engine's internet reachability) and destroys it before the runtime. Destroying it cancels every
// open request and stops the worker; libcurl gives up a connection at once, so this takes
// milliseconds, not a time-out.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Runtime.h"

namespace engine {

class CurlWorker;
struct HttpArrival;
struct HttpTransfer;

class HttpClient final : public Subsystem {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running client, or nullptr: requests sent without one fail at once with Offline.
    static HttpClient* Current() { return current_; }

    // Hands the answers that arrived since the last call to their requests and callbacks. The frame
    // does this in SampleInput; tests without a frame loop may call it directly.
    void DeliverAnswers();
    void SampleInput() override { DeliverAnswers(); }

    // Blocks the calling thread until an answer waits for the next hand-off or `seconds` have passed;
    // true when one waits. For tests and tools that step frames themselves, so that they need not
    // spin; a game's frame loop never calls it.
    bool WaitForAnswers(double seconds);

    // Requests sent and not yet answered or cancelled.
    size_t openRequestCount() const { return open_.size(); }

private:
    friend class HttpRequest;
    void Send(const std::shared_ptr<HttpTransfer>& transfer);
    void Cancel(const std::shared_ptr<HttpTransfer>& transfer);
    void Forget(const HttpTransfer& transfer);

    static inline HttpClient* current_ = nullptr;
    std::unique_ptr<CurlWorker> worker_;
    std::vector<std::shared_ptr<HttpTransfer>> open_;
    std::vector<HttpArrival> arrived_;  // reused every frame
    bool debug_ = false;
};

}  // namespace engine
