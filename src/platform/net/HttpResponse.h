// What an HTTP request ended with: the status code, the body and, when it failed, why.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class HttpError : uint8_t {
    None,
    InvalidUrl,   // not an https address
    Offline,      // reachability is set to "none"
    Cancelled,    // cancelled by its owner or at quit
    Timeout,      // the request's time-out ran out
    Connection,   // the host could not be resolved or reached, or the connection broke
    Certificate,  // the peer's certificate or host name did not check out
    Redirect,     // too many redirects, or a redirect to anything but https
    TooLarge,     // the body is over the request's cap
    HttpStatus,   // an answer with a status of 400 or more
};

std::string_view HttpErrorName(HttpError error);

struct HttpResponse {
    long responseCode = 0;  // 0 when no answer arrived
    HttpError error = HttpError::None;
    std::string errorText;  // for HttpStatus the status line, e.g. "HTTP/1.1 404 Not Found"
    std::string body;       // the bytes as they came (also for text)

    bool succeeded() const { return error == HttpError::None; }
    std::string_view text() const { return body; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
    }
};

}  // namespace engine
