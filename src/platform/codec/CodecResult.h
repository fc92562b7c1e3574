// The outcome of decoding outside data: the decoded value, or a message that says what was wrong with
// the input. Decoders never throw; callers test the result and log or show the message.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// What went wrong, in words a maintainer can act on. Converts to any CodecResult.
struct CodecError {
    std::string message;
};

template <typename T>
class CodecResult {
public:
    CodecResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    CodecResult(CodecError error) : state_(std::in_place_index<1>, std::move(error.message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return checked(); }
    const T& value() const& { return const_cast<CodecResult*>(this)->checked(); }
    T&& value() && { return std::move(checked()); }
    T* operator->() { return &checked(); }
    const T* operator->() const { return &const_cast<CodecResult*>(this)->checked(); }
    T& operator*() & { return checked(); }
    const T& operator*() const& { return const_cast<CodecResult*>(this)->checked(); }

    // The message of a failed result; empty for a success.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_);
    }

private:
    T& checked() {
        assert(ok() && "CodecResult: value of a failed result");
        return std::get<0>(state_);
    }

    std::variant<T, std::string> state_;
};

}  // namespace engine
