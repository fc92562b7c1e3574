// An HTTP GET held by the code that waits for it (main thread only).
//
//   engine::HttpRequest request = engine::HttpRequest::GetText("https://" + host + "/ad/1.json");
//   const engine::HttpResponse& answer = co_await engine::HttpAnswer(request);   // in a sequence
//   if (request.isDone()) ...                                                    // or polled
//
// The request goes to the worker at once; its answer reaches the main thread at the start of a frame
// (HttpClient's hand-off), never earlier. The handle is move-only; destroying it cancels an open
// request, so a request held by a sequence or a component ends when they do. Only https addresses
// are fetched; anything else ends the request at once with InvalidUrl.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequestOptions.h"
#include "platform/net/HttpResponse.h"

namespace engine {

struct HttpTransfer;

class HttpRequest {
public:
    // A text body (capped at DefaultTextCap unless the options say otherwise).
    static HttpRequest GetText(std::string url, HttpRequestOptions options = {});
    // A binary body, such as an image (capped at DefaultBinaryCap unless the options say otherwise).
    static HttpRequest GetBinary(std::string url, HttpRequestOptions options = {});

    HttpRequest() = default;
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    bool isValid() const { return static_cast<bool>(transfer_); }
    // True once the answer (or the failure, or the cancellation) is on the main thread.
    bool isDone() const;
    // The answer; an empty, not-yet answer before isDone.
    const HttpResponse& response() const;
    const std::string& url() const;

    // Ends an open request: it reads as done with Cancelled and its callback never runs.
    void Cancel();
    // Runs once on the main thread with the answer (at once when it is already there).
    void OnComplete(std::function<void(const HttpResponse&)> callback);

private:
    static HttpRequest Send(std::string url, HttpRequestOptions options, size_t defaultCap);
    std::shared_ptr<HttpTransfer> transfer_;
};

}  // namespace engine
