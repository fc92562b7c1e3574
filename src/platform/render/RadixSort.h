// Sorting by 64-bit keys in time linear in the count: a least-significant-digit radix sort, one byte
// per pass, that skips the bytes every key shares (most of them in a frame's draw keys). Stable, so
// entries with equal keys keep the order they were added in.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct SortEntry {
    uint64_t key;
    uint32_t index;  // the caller's
};

// Sorts `entries` by key, ascending; `scratch` is working space kept by the caller between calls.
void RadixSort(std::vector<SortEntry>& entries, std::vector<SortEntry>& scratch);

}  // namespace engine
