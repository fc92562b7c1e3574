// An unordered list of live components of one kind (cameras, lights, renderers, ...), with O(1)
// removal: each member keeps its own position, which the list updates when it moves an entry.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class ComponentList {
public:
    // `position` is the member's own slot: -1 while it is not listed.
    void Add(T* item, int& position) {
        if (position >= 0) return;
        position = static_cast<int>(items_.size());
        items_.push_back(item);
        positions_.push_back(&position);
    }
    void Remove(int& position) {
        if (position < 0) return;
        const size_t at = static_cast<size_t>(position);
        items_[at] = items_.back();
        positions_[at] = positions_.back();
        *positions_[at] = position;
        items_.pop_back();
        positions_.pop_back();
        position = -1;
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
    std::vector<int*> positions_;
};

}  // namespace engine
