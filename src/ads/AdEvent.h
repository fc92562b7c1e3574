// A class-wide ad event: listeners are callbacks, added and removed by the token Add returns, and
// invoked on the main thread (the ad manager raises its events there).
#pragma once

#include <functional>
#include <utility>
#include <vector>

template <typename... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;
    int Add(Listener listener) {
        listeners_.push_back({nextToken_, std::move(listener)});
        return nextToken_++;
    }
    void Remove(int token) {
        std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
    }
    void Invoke(Args... args) const {
        const auto snapshot = listeners_;  // a listener may remove itself
        for (const auto& [token, listener] : snapshot) listener(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};
