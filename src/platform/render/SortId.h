// A small number that tells meshes and materials apart in the renderer's sort keys, handed out in
// order of creation. A copy gets a number of its own (a copied material is a different material).
// The numbers wrap after four billion; sort keys use their low bits and batching still compares the
// objects themselves, so a repeat only costs a batch, never a wrong draw.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class SortId {
public:
    SortId() : value_(Next()) {}
    SortId(const SortId&) : value_(Next()) {}
    SortId& operator=(const SortId&) { return *this; }

    uint32_t value() const { return value_; }

private:
    static uint32_t Next() {
        static std::atomic<uint32_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
    uint32_t value_;
};

}  // namespace engine
