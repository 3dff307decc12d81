#include "gpu/commands/GpuPacketMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Each entry's packet address encodes (recorder, position) so the order can be checked.
const void* Tag(uint32_t recorder, uint32_t position)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(recorder) << 20 | position);
}

TEST(GpuPacketMergeTest, EqualKeysGoLowerRecorderFirstAndRunsStayTogether)
{
    const std::vector<PacketEntry> lists[3] = {
        {{5, Tag(0, 0)}, {7, Tag(0, 1)}},
        {},
        {{5, Tag(2, 0)}, {5, Tag(2, 1)}, {6, Tag(2, 2)}},
    };
    SortedListSlot slots[4];
    for (uint32_t i = 0; i < 3; ++i) {
        slots[i].entries = lists[i].data();
        slots[i].count = static_cast<uint32_t>(lists[i].size());
    }
    ASSERT_EQ(CountSortedEntries(slots, 4), 5u);
    std::vector<PacketEntry> merged(5);
    ASSERT_EQ(MergeSortedLists(slots, 4, merged.data()), 5u);
    const void* expected[] = {Tag(0, 0), Tag(2, 0), Tag(2, 1), Tag(2, 2), Tag(0, 1)};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(merged[i].packet, expected[i]) << i;
}

TEST(GpuPacketMergeTest, MatchesAStableSortOfTheConcatenation)
{
    // Key spreads: few distinct keys, one key for all, the whole 64-bit range, and lists that
    // end in all-ones keys (the read-back packets' key).
    struct Case {
        const char* name;
        uint32_t maxSize;
        uint64_t (*key)(std::mt19937_64& random);
    } cases[] = {
        {"few keys", 200, [](std::mt19937_64& random) -> uint64_t { return random() % 64; }},
        {"one key", 300, [](std::mt19937_64&) -> uint64_t { return 7; }},
        {"full range", 5000, [](std::mt19937_64& random) -> uint64_t { return random(); }},
        {"all ones", 3000,
         [](std::mt19937_64& random) -> uint64_t { return random() % 4 == 0 ? ~uint64_t{0} : random() % 1000; }},
    };
    for (const Case& c : cases) {
        std::mt19937_64 random(27);
        std::vector<std::vector<PacketEntry>> lists(32);
        std::vector<PacketEntry> all;
        SortedListSlot slots[32];
        for (uint32_t r = 0; r < 32; ++r) {
            lists[r].resize(random() % c.maxSize);
            for (uint32_t i = 0; i < lists[r].size(); ++i)
                lists[r][i] = {c.key(random), Tag(r, i)};
            std::stable_sort(lists[r].begin(), lists[r].end(),
                             [](const PacketEntry& x, const PacketEntry& y) { return x.key < y.key; });
            all.insert(all.end(), lists[r].begin(), lists[r].end());
            slots[r].entries = lists[r].data();
            slots[r].count = static_cast<uint32_t>(lists[r].size());
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const PacketEntry& x, const PacketEntry& y) { return x.key < y.key; });
        std::vector<PacketEntry> merged(all.size());
        ASSERT_EQ(MergeSortedLists(slots, 32, merged.data()), all.size()) << c.name;
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(merged[i].packet, all[i].packet) << c.name << " " << i;
    }
}

}  // namespace
