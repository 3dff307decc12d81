// Merging the frame's 32 sorted packet lists of 4096 entries, against std::sort of their
// concatenation (what the frame would do without per-recorder sorting).
#include "gpu/commands/GpuPacketMerge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kLists = 32;
constexpr uint32_t kEntries = 4096;

struct MergeInput {
    std::vector<std::vector<PacketEntry>> lists;
    SortedListSlot slots[kLists];
    MergeInput()
    {
        std::mt19937_64 random(27);
        lists.resize(kLists);
        for (uint32_t r = 0; r < kLists; ++r) {
            lists[r].resize(kEntries);
            for (uint32_t i = 0; i < kEntries; ++i)
                lists[r][i] = {random() % 65536, &lists[r][i]};
            std::sort(lists[r].begin(), lists[r].end(),
                      [](const PacketEntry& a, const PacketEntry& b) { return a.key < b.key; });
            slots[r].entries = lists[r].data();
            slots[r].count = kEntries;
        }
    }
};

void MergeSortedListsOf32(benchmark::State& state)
{
    MergeInput input;
    std::vector<PacketEntry> output(kLists * kEntries);
    // The merge job keeps its scratch from frame to frame.
    std::vector<PacketEntry> scratch(kLists * kEntries);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MergeSortedLists(input.slots, kLists, output.data(), scratch.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLists * kEntries);
}
BENCHMARK(MergeSortedListsOf32);

void StdSortOfTheConcatenation(benchmark::State& state)
{
    MergeInput input;
    std::vector<PacketEntry> all;
    for (auto _ : state) {
        all.clear();
        for (const auto& list : input.lists)
            all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end(), [](const PacketEntry& a, const PacketEntry& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(all.data());
    }
    state.SetItemsProcessed(state.iterations() * kLists * kEntries);
}
BENCHMARK(StdSortOfTheConcatenation);

}  // namespace

