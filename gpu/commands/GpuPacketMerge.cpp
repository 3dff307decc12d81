#include "gpu/commands/GpuPacketMerge.h"

#include <cstring>
#include <vector>

namespace {
constexpr uint32_t kMergeMaxLists = 32;  // the most recorders a frame has

struct MergeRun {
    const PacketEntry* entries;
    uint32_t count;
};

// Merge state of two runs: the next entries of each and where the output goes.
struct TwoRunMerge {
    const PacketEntry* a;
    const PacketEntry* aEnd;
    const PacketEntry* b;
    const PacketEntry* bEnd;
    PacketEntry* out;

    bool BothLeft() const { return (a != aEnd) & (b != bEnd); }
    // Takes the smaller head, ties to the first run; chosen without a branch, as the outcome is
    // as good as random.
    void Step()
    {
        const uintptr_t takeB = b->key < a->key;
        const uintptr_t aBits = reinterpret_cast<uintptr_t>(a);
        const uintptr_t bBits = reinterpret_cast<uintptr_t>(b);
        *out++ = *reinterpret_cast<const PacketEntry*>(aBits ^ ((aBits ^ bBits) & (0 - takeB)));
        b += takeB;
        a += 1 - takeB;
    }
    void Finish()
    {
        while (BothLeft())
            Step();
        const size_t restA = static_cast<size_t>(aEnd - a);
        if (restA != 0)
            std::memcpy(out, a, restA * sizeof(PacketEntry));
        out += restA;
        const size_t restB = static_cast<size_t>(bEnd - b);
        if (restB != 0)
            std::memcpy(out, b, restB * sizeof(PacketEntry));
        out += restB;
    }
};

// The first entry of [first, last) whose key is not below `key`.
const PacketEntry* FirstNotBelow(const PacketEntry* first, const PacketEntry* last, uint64_t key)
{
    size_t count = static_cast<size_t>(last - first);
    while (count > 0) {
        const size_t half = count / 2;
        if (first[half].key < key) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// Merges two sorted runs into `out` as kMergeChains independent merges over key ranges cut at
// quantiles of the longer run, stepped in turn: each step waits on its own load and comparison,
// and several such chains keep the processor busy. Equal keys never straddle a cut, so the
// ranges' outputs follow one another.
constexpr uint32_t kMergeChains = 4;

PacketEntry* MergeTwoRuns(MergeRun first, MergeRun second, PacketEntry* out)
{
    const MergeRun& longer = first.count >= second.count ? first : second;
    if (longer.count == 0)
        return out;
    TwoRunMerge chains[kMergeChains];
    const PacketEntry* a = first.entries;
    const PacketEntry* b = second.entries;
    for (uint32_t chain = 0; chain < kMergeChains; ++chain) {
        const PacketEntry* aCut = first.entries + first.count;
        const PacketEntry* bCut = second.entries + second.count;
        if (chain + 1 < kMergeChains) {
            const uint64_t pivot = longer.entries[uint64_t{longer.count} * (chain + 1) / kMergeChains].key;
            aCut = FirstNotBelow(a, aCut, pivot);
            bCut = FirstNotBelow(b, bCut, pivot);
        }
        chains[chain] = {a, aCut, b, bCut, out};
        out += (aCut - a) + (bCut - b);
        a = aCut;
        b = bCut;
    }
    while (chains[0].BothLeft() & chains[1].BothLeft() & chains[2].BothLeft() & chains[3].BothLeft()) {
        chains[0].Step();
        chains[1].Step();
        chains[2].Step();
        chains[3].Step();
    }
    for (TwoRunMerge& chain : chains)
        chain.Finish();
    return out;
}
}  // namespace

uint32_t CountSortedEntries(const SortedListSlot* slots, uint32_t slotCount)
{
    uint32_t total = 0;
    for (uint32_t i = 0; i < slotCount; ++i)
        total += slots[i].count.load(std::memory_order_acquire);
    return total;
}

uint32_t MergeSortedLists(const SortedListSlot* slots, uint32_t slotCount, PacketEntry* output, PacketEntry* scratch)
{
    MergeRun runs[kMergeMaxLists];
    uint32_t total = 0;
    for (uint32_t i = 0; i < kMergeMaxLists; ++i) {
        const PacketEntry* entries = i < slotCount ? slots[i].entries.load(std::memory_order_acquire) : nullptr;
        const uint32_t count = entries != nullptr ? slots[i].count.load(std::memory_order_acquire) : 0;
        runs[i] = {entries, count};
        total += count;
    }
    // Five rounds of pairwise merges, neighbours first, so that on equal keys the lower recorder
    // comes first. The rounds alternate between the output and the scratch, the odd number of
    // rounds ending in the output.
    PacketEntry* targets[2] = {output, scratch};
    uint32_t runCount = kMergeMaxLists;
    for (uint32_t round = 0; runCount > 1; ++round) {
        PacketEntry* out = targets[round & 1];
        for (uint32_t i = 0; i < runCount / 2; ++i) {
            PacketEntry* start = out;
            out = MergeTwoRuns(runs[2 * i], runs[2 * i + 1], out);
            runs[i] = {start, static_cast<uint32_t>(out - start)};
        }
        runCount /= 2;
    }
    return total;
}

uint32_t MergeSortedLists(const SortedListSlot* slots, uint32_t slotCount, PacketEntry* output)
{
    thread_local std::vector<PacketEntry> scratch;
    const uint32_t total = CountSortedEntries(slots, slotCount);
    if (scratch.size() < total)
        scratch.resize(total);
    return MergeSortedLists(slots, slotCount, output, scratch.data());
}
