// Counts heap allocations made while a scope is open, to check that per-frame paths allocate nothing
// once warmed up. It replaces the global operator new and delete, so include it from exactly one source
// file of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<int> allocationCount{0};

// Allocations made during the lifetime of this object are counted.
class AllocationScope {
public:
    AllocationScope() {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationScope() { countingAllocations = false; }
    int count() const { return allocationCount.load(); }
};

}  // namespace testing_support

// The replacement is built on malloc and free, which the compiler would otherwise flag as mismatched
// with the `new` expressions it sees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (testing_support::countingAllocations.load(std::memory_order_relaxed))
        ++testing_support::allocationCount;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// The standard library's temporary buffers use the nothrow form; it must come from the same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (testing_support::countingAllocations.load(std::memory_order_relaxed))
        ++testing_support::allocationCount;
    return std::malloc(size ? size : 1);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
