/*
 * Turns query parameters into a checked Fault and a kind back into its name. One table serves both
 * directions, so a name that parses is also the name reported. Parsing begins with the defaults of
 * Fault, lets valid options replace them, and rejects the whole set if one is bad.
 */
#include "Fault.h"

#include <array>
#include <charconv>
#include <utility>

namespace devserver {
namespace {

// The size must match the entries: a larger one would compile and add blank entries that pair None
// with an empty name.
constexpr std::array<std::pair<FaultKind, std::string_view>, 19> kNames = {{
    {FaultKind::None, "none"},
    {FaultKind::Delay, "delay"},
    {FaultKind::Hang, "hang"},
    {FaultKind::Reset, "reset"},
    {FaultKind::Status, "status"},
    {FaultKind::ErrorText, "error-text"},
    {FaultKind::Empty, "empty"},
    {FaultKind::NoSlots, "no-slots"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Truncated, "truncated"},
    {FaultKind::Oversized, "oversized"},
    {FaultKind::Drip, "drip"},
    {FaultKind::RedirectLoop, "redirect-loop"},
    {FaultKind::RedirectHttp, "redirect-http"},
    {FaultKind::Redirect, "redirect"},
    {FaultKind::BadJson, "bad-json"},
    {FaultKind::BadToken, "bad-token"},
    {FaultKind::EarlyTime, "early-time"},
    {FaultKind::LateTime, "late-time"},
}};

// An absent key is a success that leaves `out` at its default. The whole text must be a number
// within low and high, both allowed: "12x", " 12", "+12" and an overflowing value fail, and `out`
// is then untouched.
template <typename Number>
bool ReadNumber(const std::multimap<std::string, std::string>& parameters, const char* key, Number& out,
                Number low, Number high) {
    auto it = parameters.find(key);
    if (it == parameters.end()) return true;
    Number value{};
    const std::string& text = it->second;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

}  // namespace

std::string_view Fault::KindName(FaultKind kind) {
    for (const auto& [each, name] : kNames) {
        if (each == kind) return name;
    }
    return "none";
}

std::optional<Fault> Fault::FromParameters(const std::multimap<std::string, std::string>& parameters,
                                           std::string* error) {
    Fault fault;
    auto kind = parameters.find("fault");
    // Without a kind the other options are not even read, so a stray "ms" on an ordinary request
    // cannot fail it.
    if (kind == parameters.end()) return fault;
    bool known = false;
    for (const auto& [each, name] : kNames) {
        if (name == kind->second) {
            fault.kind = each;
            known = true;
        }
    }
    if (!known) {
        if (error) *error = "unknown fault '" + kind->second + "'";
        return std::nullopt;
    }
    // Set before "ms" is read, so a given value, even 0, replaces it.
    if (fault.kind == FaultKind::Drip) fault.milliseconds = 50;
    // Up to ten minutes and 1 GiB. The size_t limits match the type of `bytes`, as the template
    // needs one type for all three.
    if (!ReadNumber(parameters, "ms", fault.milliseconds, 0, 600000) ||
        !ReadNumber(parameters, "code", fault.code, 100, 599) ||
        !ReadNumber(parameters, "bytes", fault.bytes, size_t{0}, size_t{1} << 30)) {
        if (error) *error = "ms, code or bytes out of range";
        return std::nullopt;
    }
    auto chunked = parameters.find("chunked");
    // Only the exact text "1" turns it on.
    fault.chunked = chunked != parameters.end() && chunked->second == "1";
    return fault;
}

}  // namespace devserver
