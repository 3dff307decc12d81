#pragma once
// QueryManager: the device's timestamp, occlusion and binary-occlusion query pools, and the
// predication buffer into which binary-occlusion results are resolved so that draws can be
// predicated on them. A query index carries its pool in bits 28-31. Each render worker keeps
// per page a word of queries it ended and has not resolved; they are resolved before a
// predication reads them and at the end of the worker's list. One per device; the pending words
// of a worker are touched only by that worker's context.
#include "gpu/heap/QueryPool.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host::gpu {
class Allocation;
class Allocator;
class CommandList;
class Device;
class Resource;
}

class QueryManager {
public:
    static constexpr uint32_t kPools = 3;
    static constexpr uint32_t kTimestampPool = 0;
    static constexpr uint32_t kOcclusionPool = 1;
    static constexpr uint32_t kBinaryOcclusionPool = 2;
    static constexpr uint32_t kWorkers = 7;
    static constexpr uint32_t kBytesPerPage = 512;

    QueryManager() = default;
    ~QueryManager();
    QueryManager(const QueryManager&) = delete;
    QueryManager& operator=(const QueryManager&) = delete;

    void Initialize(host::gpu::Device* device, host::gpu::Allocator* allocator);
    // (Re)creates the predication buffer for `pages` pages of binary-occlusion queries.
    bool Resize(uint32_t pages);
    // The per-frame check: follows the binary-occlusion pool's size and the frame parity.
    bool BeginFrame(uint64_t frameCounter);
    // At the start of worker 0's list: a predication buffer new to this parity goes from COMMON to
    // PREDICATION.
    void BeginWorkerList(host::gpu::CommandList* list);

    // A query of the pool's type: index with the pool in bits 28-31, or -1.
    int32_t AllocateQuery(uint32_t pool);
    void FreeQuery(int32_t index);

    // kind 2 begins, kind 1 ends.
    void QueryCommand(host::gpu::CommandList* list, uint32_t worker, uint32_t kind, int32_t query);
    // kind 1 switches predication off, kind 2 predicates on the query's result: NOT_EQUAL_ZERO for
    // condition 0, EQUAL_ZERO otherwise. A result still pending on this worker is resolved first.
    void PredicationCommand(host::gpu::CommandList* list, uint32_t worker, uint32_t kind, int32_t query, uint32_t condition);
    // Resolves every query the worker ended and did not resolve yet.
    void ResolvePending(host::gpu::CommandList* list, uint32_t worker);

    QueryPool* Pool(uint32_t pool) { return m_pools[pool].get(); }
    uint32_t Capacity() const { return m_capacity; }
    host::gpu::Resource* PredicationBuffer(uint32_t parity) const { return m_slots[parity].resource; }
    uint64_t PendingWord(uint32_t worker, uint32_t page) const;

private:
    // Resolves one pending word; `opened` tracks whether this call sent its first barrier.
    void ResolveWord(host::gpu::CommandList* list, uint32_t worker, uint32_t page, bool* opened);
    void CloseResolves(host::gpu::CommandList* list, bool opened);

    struct BufferSlot {
        host::gpu::Resource* resource = nullptr;
        bool isNew = false;
    };

    host::gpu::Device* m_device = nullptr;
    host::gpu::Allocator* m_allocator = nullptr;
    std::unique_ptr<QueryPool> m_pools[kPools];
    host::gpu::Allocation* m_allocation = nullptr;
    BufferSlot m_slots[2];
    uint32_t m_parity = 0;
    uint32_t m_capacity = 0;
    std::vector<uint64_t> m_pending;  // kWorkers x capacity words
};
