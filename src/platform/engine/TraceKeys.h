// The keys of the state trace beyond its clock: each module that has state worth tracing adds its own
// key with a function that writes the value, and removes it when it goes (the Registration does that).
// Keys are written in ascending `order`, so a line's layout is fixed whatever order modules start in.
// A key that `marksChange` is watched every frame: a change of its value writes a line of its own.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/TraceLine.h"

namespace engine {

class TraceKeys {
public:
    // Writes the key's value (one value: a number, a string, an object, ...).
    using Writer = std::function<void(TraceLine&)>;

    struct Key {
        std::string name;
        int order = 0;
        Writer write;
        bool marksChange = false;
        // For a key whose value is one of a few names (the screen): those names, so a script that
        // names another one is refused before it runs. Empty: any value.
        std::vector<std::string> names;
        uint64_t id = 0;
    };

    // Owns one key; destroying or resetting it removes the key.
    class Registration {
    public:
        Registration() = default;
        explicit Registration(uint64_t id) : id_(id) {}
        Registration(Registration&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
        Registration& operator=(Registration&& other) noexcept;
        ~Registration() { Reset(); }
        void Reset();

    private:
        uint64_t id_ = 0;
    };

    // A key of a name already there replaces it (the older registration then removes nothing).
    [[nodiscard]] static Registration Add(std::string name, int order, Writer write, bool marksChange = false,
                                          std::vector<std::string> names = {});
    // nullptr when no key of that name is registered.
    static const Key* Find(std::string_view name);
    // Sorted by order (then by the time they were added).
    static const std::vector<Key>& keys();
};

}  // namespace engine
