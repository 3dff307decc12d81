#pragma once
// The frame's packet lists: each recorder's sort job publishes its sorted entries in a slot, and
// the merge joins the slots into one list ordered by key, the lower recorder first on equal keys,
// with a run of equal keys from one recorder kept together. The merge runs on one job-pool
// thread once every sort job has published.
#include <atomic>
#include <cstdint>

// One recorded packet: its 64-bit sort key, then its address.
struct PacketEntry {
    uint64_t key;
    const void* packet;
};
static_assert(sizeof(PacketEntry) == 16);

// A recorder's sorted entries, published atomically by its sort job.
struct SortedListSlot {
    std::atomic<const PacketEntry*> entries{nullptr};
    std::atomic<uint32_t> count{0};
};

// Total entries over the slots (the merge writes that many).
uint32_t CountSortedEntries(const SortedListSlot* slots, uint32_t slotCount);
// Merges the slots (at most 32) into `output` (room for CountSortedEntries); returns the count
// written. `scratch` has the same room; the form without it uses a block kept by the thread.
uint32_t MergeSortedLists(const SortedListSlot* slots, uint32_t slotCount, PacketEntry* output, PacketEntry* scratch);
uint32_t MergeSortedLists(const SortedListSlot* slots, uint32_t slotCount, PacketEntry* output);
