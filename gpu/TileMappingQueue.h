#pragma once
// TileMappingQueue: carries requests to map heap tiles into reserved resources from any thread
// to one thread that issues them on the direct queue, signalling the tile-mapping fence with each
// request's value after its mapping. Producers claim ring slots and publish them in claim order
// without a lock; the single consumer pops them in that order, so the fence values are signalled
// in increasing order. Requests whose arrays need more than the slot's inline room take memory of
// their own; when even that is refused, the mapping is issued at once on the caller's thread.
//
// Owned by the GPU device: made with the native device (Start), stopped by the device shutdown
// (Stop), drained when the native device is released (Drain, then destruction). Push from any
// thread.
#include "host/gpu/GpuTypes.h"
#include "platform/jobs/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace host {
class Event;
}
namespace host::gpu {
class CommandQueue;
class Fence;
class Heap;
class Resource;
}

// One tile mapping as the caller gives it; arrays may be null.
struct TileMappingArguments {
    host::gpu::Resource* resource = nullptr;
    uint32_t regionCount = 0;
    const host::gpu::TiledResourceCoordinate* coordinates = nullptr;
    const host::gpu::TileRegionSize* sizes = nullptr;
    host::gpu::Heap* heap = nullptr;
    uint32_t rangeCount = 0;
    const uint32_t* rangeFlags = nullptr;
    const uint32_t* heapRangeStartOffsets = nullptr;
    const uint32_t* rangeTileCounts = nullptr;
};

// One ring slot: the request with its arrays inline when they fit.
struct TileMappingRequest {
    static constexpr uint32_t kInlineBytes = 172;

    uint8_t* argumentMemory = nullptr;  // separately allocated arrays, or null
    host::gpu::Resource* resource = nullptr;
    host::gpu::Heap* heap = nullptr;
    uint32_t regionCount = 0;
    uint32_t rangeCount = 0;
    const host::gpu::TiledResourceCoordinate* coordinates = nullptr;
    const host::gpu::TileRegionSize* sizes = nullptr;
    const uint32_t* rangeFlags = nullptr;
    const uint32_t* heapRangeStartOffsets = nullptr;
    const uint32_t* rangeTileCounts = nullptr;
    uint64_t fenceValue = 0;
    uint32_t flags = 0;
    alignas(4) uint8_t inlineStorage[kInlineBytes] = {};
};
static_assert(sizeof(TileMappingRequest) == 256, "one request fills one 256-byte slot");

class TileMappingQueue : private Thread {
public:
    static constexpr uint32_t kSlotCount = 1025;  // one slot stays empty: 1024 requests
    static constexpr uint32_t kGroupSize = 16;

    // Issues on `directQueue` and signals `fence`; neither is owned.
    TileMappingQueue(host::gpu::CommandQueue* directQueue, host::gpu::Fence* fence);
    ~TileMappingQueue() override;

    // Starts the consumer thread (below normal priority).
    bool Start();
    // Asks the consumer to stop and waits for it.
    void Stop();
    // Frees every request still queued (their memory and references); after Stop.
    void Drain();

    // Queues the mapping with its fence value. A request without resource or heap is dropped.
    void Push(const TileMappingArguments& arguments, uint64_t fenceValue);

    // How the consumer waits for the fence (the device's fence wait); the default sets an event
    // on completion and waits for it.
    using FenceWait = void (*)(void* context, host::gpu::Fence* fence, host::Event* event, uint64_t value);
    void SetFenceWait(FenceWait wait, void* context);

    // Requests queued and not yet taken by the consumer.
    uint32_t QueuedCount() const;
    // Requests the consumer issued, and those issued at once on the caller's thread.
    uint64_t IssuedCount() const { return m_issued.load(std::memory_order_relaxed); }
    uint64_t SynchronousCount() const { return m_synchronous.load(std::memory_order_relaxed); }
    // Test setting: argument memory of this many bytes or more is refused (0: never).
    void SetArgumentMemoryLimit(uint32_t bytes) { m_argumentLimit = bytes; }

private:
    void Run() override;
    uint8_t* AllocateArguments(uint32_t bytes) const;
    void Issue(const TileMappingRequest& request);
    bool TryPop(TileMappingRequest& request);
    // Issues a popped request, frees its arrays and holds its resource until the GPU is past it.
    void IssueAndHoldLocked(TileMappingRequest& request);
    // Waits for the last signalled value and lets go of every held resource.
    void ReleaseHeldLocked();
    void WaitForValue(uint64_t value);

    host::gpu::CommandQueue* m_directQueue;
    host::gpu::Fence* m_fence;
    std::unique_ptr<TileMappingRequest[]> m_slots;
    alignas(64) std::atomic<uint32_t> m_reserveWrite{0};
    alignas(64) std::atomic<uint32_t> m_commitWrite{0};
    alignas(64) std::atomic<uint32_t> m_reserveRead{0};
    alignas(64) std::atomic<uint32_t> m_commitRead{0};
    std::unique_ptr<host::Event> m_wake;
    std::atomic<bool> m_wakePending{false};
    std::unique_ptr<host::Event> m_fenceEvent;
    // Taken by the consumer and by the synchronous fall-back, so that their calls on the direct
    // queue do not interleave.
    std::recursive_mutex m_lock;
    static constexpr uint32_t kHeldCount = 2 * kGroupSize;
    host::gpu::Resource* m_held[kHeldCount] = {};
    uint32_t m_heldCount = 0;
    uint64_t m_groupFirstValue = 0;
    uint64_t m_lastSignalled = 0;
    FenceWait m_fenceWait = nullptr;
    void* m_fenceWaitContext = nullptr;
    std::atomic<uint64_t> m_issued{0};
    std::atomic<uint64_t> m_synchronous{0};
    uint32_t m_argumentLimit = 0;
    bool m_started = false;
};
