// Internal: the state one request shares between its handle, the client and the worker thread.
// The address and options are fixed before the worker sees the transfer; `cancelled` is the only
// field both threads touch. The answer, the delivered flag and the callback belong to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequestOptions.h"
#include "platform/net/HttpResponse.h"

namespace engine {

struct HttpTransfer {
    std::string url;
    HttpRequestOptions options;
    std::atomic<bool> cancelled{false};

    // main thread only
    HttpResponse response;
    bool delivered = false;
    std::function<void(const HttpResponse&)> onComplete;

    // Ends the transfer on the main thread without (or instead of) a worker answer.
    void Finish(HttpError error, std::string errorText) {
        response = {};
        response.error = error;
        response.errorText = std::move(errorText);
        delivered = true;
    }
};

// A worker's answer on its way to the main thread.
struct HttpArrival {
    std::shared_ptr<HttpTransfer> transfer;
    HttpResponse response;
};

}  // namespace engine
