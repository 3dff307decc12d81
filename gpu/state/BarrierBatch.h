#pragma once
// BarrierBatch: the transitions a command context collects before its next native command, sent
// in one ResourceBarrier call; at most 32 (the 32nd flushes at once). Keeps the worker's pending
// first uses of trackers, which the hand-off at the end of the worker's list records into the
// list before it. One per command context; used by its worker only.
#include "host/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace host::gpu {
class CommandList;
class Resource;
}
class ResourceStateTracker;

class BarrierBatch {
public:
    static constexpr uint32_t kCapacity = 32;

    BarrierBatch(host::gpu::CommandList* list = nullptr, uint8_t workerByte = 0) : m_list(list), m_workerByte(workerByte) {}

    host::gpu::CommandList* CommandList() const { return m_list; }
    void SetCommandList(host::gpu::CommandList* list) { m_list = list; }
    // Worker index + 1: the tracker slot of this batch's worker.
    uint8_t WorkerByte() const { return m_workerByte; }
    void SetWorkerByte(uint8_t workerByte) { m_workerByte = workerByte; }

    // Appends a barrier; flushes when the batch becomes full. Answers the entry's index.
    uint32_t Push(uint32_t after, uint32_t before, host::gpu::Resource* resource, uint32_t subresource);
    // Drops entries that end where they started, then sends the rest in one call.
    void Flush();
    // Push, leaving out the transitions the platform performs by itself (implicit promotion).
    void AddTransition(ResourceStateTracker& tracker, uint32_t subresource, uint32_t after, uint32_t before);

    void AddPendingFirstUse(ResourceStateTracker* tracker, uint32_t state) { m_pending.emplace_back(tracker, state); }
    // Records the pending first uses' transitions into `previous` (the list that runs before this
    // worker's) and flushes them there; the batch's list, worker byte and an empty pending list
    // are restored afterwards.
    void HandOff(host::gpu::CommandList* previous);

    uint32_t Count() const { return m_count; }
    const host::gpu::ResourceBarrier& Entry(uint32_t index) const { return m_entries[index]; }
    host::gpu::ResourceBarrier& EntryForMerge(uint32_t index) { return m_entries[index]; }
    void MarkNoOps() { m_hasNoOps = 1; }
    uint8_t LargestCount() const { return m_largest; }
    size_t PendingFirstUses() const { return m_pending.size(); }

private:
    friend class ResourceStateTracker;
    void AddTransitionInSlot(ResourceStateTracker& tracker, uint32_t slot, uint32_t subresource, uint32_t after,
                             uint32_t before);

    host::gpu::CommandList* m_list;
    host::gpu::ResourceBarrier m_entries[kCapacity];
    uint8_t m_count = 0;
    uint8_t m_hasNoOps = 0;
    uint8_t m_largest = 0;
    uint8_t m_workerByte;
    std::vector<std::pair<ResourceStateTracker*, uint32_t>> m_pending;
};
