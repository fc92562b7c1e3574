#include "platform/render/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace render_test {
namespace {

// Keys that differ in a few bytes only (as draw keys do), in the high bytes only, in every byte, and
// with many repeats: the sort must match a stable sort, repeats keeping the order they came in.
TEST(RadixSort, OrdersLikeAStableSortWhicheverBytesTheKeysDifferIn) {
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    const uint64_t masks[] = {0x00000000ffff0000ull, 0xff00000000000000ull, ~0ull, 0x0300000000000003ull};
    std::vector<engine::SortEntry> entries, scratch;
    for (const uint64_t mask : masks) {
        for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(1000)}) {
            entries.clear();
            for (uint32_t i = 0; i < count; ++i) entries.push_back({next() & mask, i});
            std::vector<engine::SortEntry> expected = entries;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; });
            engine::RadixSort(entries, scratch);
            ASSERT_EQ(entries.size(), expected.size());
            for (size_t i = 0; i < count; ++i) {
                EXPECT_EQ(entries[i].key, expected[i].key) << i;
                EXPECT_EQ(entries[i].index, expected[i].index) << i;
            }
        }
    }
}

}  // namespace
}  // namespace render_test
