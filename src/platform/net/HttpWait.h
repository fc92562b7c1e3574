// The timed-sequence wait for an HTTP answer:
//
//   engine::HttpRequest request = engine::HttpRequest::GetText(url);
//   const engine::HttpResponse& answer = co_await engine::HttpAnswer(request);
//
// The sequence resumes in the frame whose start handed the answer over (after Update, like every
// predicate wait), or at once when the request is already done. The request lives in the sequence,
// so stopping the sequence (or destroying its owner) destroys the request, which cancels it.
#pragma once

#include <coroutine>

#include "platform/engine/Sequence.h"
#include "platform/net/HttpRequest.h"

namespace engine {

struct HttpWait {
    HttpRequest& request;

    bool await_ready() const { return request.isDone(); }
    void await_suspend(std::coroutine_handle<> top) const {
        detail::RecordPredicate([](void* state) { return static_cast<HttpRequest*>(state)->isDone(); },
                                &request, top);
    }
    const HttpResponse& await_resume() const { return request.response(); }
};

inline HttpWait HttpAnswer(HttpRequest& request) {
    return HttpWait{request};
}

}  // namespace engine
