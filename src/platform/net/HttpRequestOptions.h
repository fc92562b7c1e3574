// Limits of one HTTP request. A body over `maxBodyBytes` ends the request with TooLarge as soon as
// the excess arrives (or at once when the server announces its length).
#pragma once

#include <cstddef>

namespace engine {

struct HttpRequestOptions {
    double timeoutSeconds = 30;  // the whole request, connecting and redirects included
    size_t maxBodyBytes = 0;     // 0: the default of the request's kind
    int maxRedirects = 5;        // redirects are followed to https addresses only

    static constexpr size_t DefaultTextCap = 2u << 20;     // catalogues, pings, time answers
    static constexpr size_t DefaultBinaryCap = 16u << 20;  // promotion images
};

}  // namespace engine
