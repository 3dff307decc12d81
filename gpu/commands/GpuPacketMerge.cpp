#include "gpu/commands/GpuPacketMerge.h"

#include <utility>

namespace {
constexpr uint32_t kMergeMaxLists = 32;
}  // namespace

uint32_t CountSortedEntries(const SortedListSlot* slots, uint32_t slotCount)
{
    uint32_t total = 0;
    for (uint32_t i = 0; i < slotCount; ++i)
        total += slots[i].count.load(std::memory_order_acquire);
    return total;
}

namespace {
// A min-heap of the lists with entries left, ordered by next key, then by recorder index.
struct MergeHeap {
    const PacketEntry* next[kMergeMaxLists];
    const PacketEntry* end[kMergeMaxLists];
    uint32_t recorder[kMergeMaxLists];
    uint32_t size = 0;

    bool Before(uint32_t a, uint32_t b) const
    {
        const uint64_t keyA = next[a]->key;
        const uint64_t keyB = next[b]->key;
        return keyA < keyB || (keyA == keyB && recorder[a] < recorder[b]);
    }
    void Swap(uint32_t a, uint32_t b)
    {
        std::swap(next[a], next[b]);
        std::swap(end[a], end[b]);
        std::swap(recorder[a], recorder[b]);
    }
    void SiftDown(uint32_t at)
    {
        for (;;) {
            const uint32_t left = at * 2 + 1;
            if (left >= size)
                return;
            uint32_t least = left;
            if (left + 1 < size && Before(left + 1, left))
                least = left + 1;
            if (!Before(least, at))
                return;
            Swap(least, at);
            at = least;
        }
    }
};
}  // namespace

uint32_t MergeSortedLists(const SortedListSlot* slots, uint32_t slotCount, PacketEntry* output)
{
    MergeHeap heap;
    for (uint32_t i = 0; i < slotCount && i < kMergeMaxLists; ++i) {
        const uint32_t count = slots[i].count.load(std::memory_order_acquire);
        const PacketEntry* entries = slots[i].entries.load(std::memory_order_acquire);
        if (count == 0 || entries == nullptr)
            continue;
        heap.next[heap.size] = entries;
        heap.end[heap.size] = entries + count;
        heap.recorder[heap.size] = i;
        ++heap.size;
    }
    for (uint32_t i = heap.size / 2; i-- > 0;)
        heap.SiftDown(i);
    uint32_t written = 0;
    while (heap.size > 0) {
        // The run of equal keys at the head of the first list goes out together.
        const PacketEntry* run = heap.next[0];
        const PacketEntry* end = heap.end[0];
        const uint64_t key = run->key;
        do
            output[written++] = *run++;
        while (run != end && run->key == key);
        if (run == end) {
            --heap.size;
            heap.Swap(0, heap.size);
        } else {
            heap.next[0] = run;
        }
        heap.SiftDown(0);
    }
    return written;
}
