// A fixed-capacity, lock-free ring for one producer thread and one consumer thread. Counters only grow,
// so `pushedCount()` and `poppedCount()` double as serial numbers: an item pushed as the n-th has been
// consumed once `poppedCount() >= n`.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

template <typename T, size_t Capacity>
class SpscRing {
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    // Producer side. False when the ring is full.
    bool TryPush(const T& item) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= Capacity) return false;
        items_[head & (Capacity - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool TryPop(T& item) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = items_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    uint64_t pushedCount() const { return head_.load(std::memory_order_acquire); }
    uint64_t poppedCount() const { return tail_.load(std::memory_order_acquire); }
    size_t size() const { return static_cast<size_t>(pushedCount() - poppedCount()); }
    static constexpr size_t capacity() { return Capacity; }

private:
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<uint64_t> tail_{0};
    alignas(64) std::array<T, Capacity> items_{};
};

}  // namespace engine
