/*
 * Counts the histograms of all eight key bytes up front, then scatters the entries between the two
 * vectors, lowest byte first, each pass keeping the order the one before it left.
 */
#include "platform/render/RadixSort.h"

#include <array>
#include <cstddef>
#include <utility>

namespace engine {

void RadixSort(std::vector<SortEntry>& entries, std::vector<SortEntry>& scratch) {
    const size_t count = entries.size();
    if (count < 2) return;
    // Every byte's histogram in one walk.
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const SortEntry& entry : entries) {
        for (size_t pass = 0; pass < 8; ++pass) ++counts[pass][(entry.key >> (pass * 8)) & 0xff];
    }
    scratch.resize(count);
    std::vector<SortEntry>* from = &entries;
    std::vector<SortEntry>* to = &scratch;
    for (size_t pass = 0; pass < 8; ++pass) {
        std::array<uint32_t, 256>& bucket = counts[pass];
        const uint32_t shift = static_cast<uint32_t>(pass * 8);
        if (bucket[((*from)[0].key >> shift) & 0xff] == count) continue;  // every key has this byte
        uint32_t start = 0;
        // Counts become first output positions: 2, 0, 3 turn into 0, 2, 2, and the scatter
        // advances each as it writes.
        for (uint32_t& slot : bucket) start += std::exchange(slot, start);
        for (const SortEntry& entry : *from) (*to)[bucket[(entry.key >> shift) & 0xff]++] = entry;
        std::swap(from, to);
    }
    // After an odd number of scatters the result sits in scratch.
    if (from != &entries) entries.swap(scratch);
}

}  // namespace engine
