// A class-wide multicast notification: listeners add themselves (keeping the id) and remove
// themselves by it; raising calls every listener present when it started, so a listener may add or
// remove listeners, itself included.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Notification {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = int;

    ListenerId Add(Listener listener) {
        listeners_.emplace_back(++lastId_, std::move(listener));
        return lastId_;
    }
    void Remove(ListenerId id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void Invoke(Args... args) const {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners) listener(args...);
    }
    bool empty() const { return listeners_.empty(); }
    void Clear() { listeners_.clear(); }

private:
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
