/*
 * Holds one process-wide list of keys, sorted by order, and gives each added key a fresh id.
 * Removal goes by that id and not by name, so a registration whose key was replaced erases
 * nothing. Adding or removing can move the stored keys, so pointers from Find must not be kept
 * across either.
 */
#include "platform/engine/TraceKeys.h"

#include <algorithm>

namespace engine {
namespace {

struct Registry {
    std::vector<TraceKeys::Key> keys;
    // Starts at 1 because id 0 marks an empty Registration.
    uint64_t nextId = 1;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

TraceKeys::Registration& TraceKeys::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // Drops the key held so far before taking over the other's id.
        Reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void TraceKeys::Registration::Reset() {
    if (id_ == 0) return;
    std::erase_if(GetRegistry().keys, [this](const Key& key) { return key.id == id_; });
    id_ = 0;
}

TraceKeys::Registration TraceKeys::Add(std::string name, int order, Writer write, bool marksChange,
                                       std::vector<std::string> names) {
    Registry& registry = GetRegistry();
    const uint64_t id = registry.nextId++;
    auto& keys = registry.keys;
    std::erase_if(keys, [&](const Key& key) { return key.name == name; });
    Key key{std::move(name), order, std::move(write), marksChange, std::move(names), id};
    // upper_bound lands after equal orders: a new 10 goes between an existing 10 and 20.
    auto at = std::upper_bound(keys.begin(), keys.end(), key.order,
                               [](int order, const Key& other) { return order < other.order; });
    keys.insert(at, std::move(key));
    return Registration(id);
}

const TraceKeys::Key* TraceKeys::Find(std::string_view name) {
    for (const Key& key : GetRegistry().keys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

const std::vector<TraceKeys::Key>& TraceKeys::keys() {
    return GetRegistry().keys;
}

}  // namespace engine
