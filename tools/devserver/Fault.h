// One way the dev server can misbehave on a path, and how it is written in a query:
//   ?fault=KIND[&ms=N][&code=N][&bytes=N][&chunked=1]
// on any request (that request only), or set for a path with /control/fault?path=P&fault=KIND...
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

enum class FaultKind : uint8_t {
    None,
    Delay,         // wait `ms`, then answer normally
    Hang,          // never answer (until the server stops)
    Reset,         // drop the connection after the headers, before any body
    Status,        // answer `code` (500 by default) with a short body
    ErrorText,     // 200 whose body says "There was an error"
    Empty,         // 200 with an empty body
    NoSlots,       // 200 catalogue with zero "slots"
    Garbage,       // 200 with bytes that are no JSON and no image
    Truncated,     // announce the whole length, send half, close
    Oversized,     // a body of `bytes` (3 MiB by default); chunked=1 sends it without a length
    Drip,          // the normal body, a few bytes every `ms`
    RedirectLoop,  // 302 to the same address, for ever
    RedirectHttp,  // 302 to the same path over http
    Redirect,      // 302 to the same path over https, without the fault
    BadJson,       // time service: a body with "Timestamp" that is not JSON
    BadToken,      // time service: a validation token that does not match
    EarlyTime,     // time service: a timestamp before 2020
    LateTime,      // time service: a timestamp after 2100
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int milliseconds = 0;
    int code = 500;
    size_t bytes = 3u << 20;
    bool chunked = false;

    // From query parameters; nullopt (with `error`) for an unknown kind or a bad number.
    static std::optional<Fault> FromParameters(const std::multimap<std::string, std::string>& parameters,
                                               std::string* error);
    static std::string_view KindName(FaultKind kind);
};

}  // namespace devserver
