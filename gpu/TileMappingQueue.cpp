#include "gpu/TileMappingQueue.h"

#include "host/gpu/CommandQueue.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"
#include "host/sync/Event.h"
#include "host/thread/HostThread.h"

#include <cstring>
#include <new>
#include <thread>

namespace {

// Retries of a ring index: 1, 2, 4 ... 256 pause instructions, then a yield, then again.
class TileRingBackoff {
public:
    void Pause()
    {
        if (m_attempt < 9) {
            for (uint32_t spin = 0; spin < (1u << m_attempt); ++spin) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            ++m_attempt;
            return;
        }
        std::this_thread::yield();
        m_attempt = 0;
    }

private:
    uint32_t m_attempt = 0;
};

constexpr uint32_t NextTileSlot(uint32_t index)
{
    return (index + 1) % TileMappingQueue::kSlotCount;
}

// Copies `bytes` from `source` to `*cursor` and moves the cursor on; null in, null out.
template <typename T>
const T* CopyTileArray(const T* source, uint32_t count, uint8_t** cursor)
{
    if (source == nullptr)
        return nullptr;
    const uint32_t bytes = count * static_cast<uint32_t>(sizeof(T));
    std::memcpy(*cursor, source, bytes);
    const T* copy = reinterpret_cast<const T*>(*cursor);
    *cursor += bytes;
    return copy;
}

// A pointer into `from`'s inline storage, moved to the same place in `to`'s.
template <typename T>
const T* RebaseTileArray(const T* pointer, const TileMappingRequest& from, TileMappingRequest& to)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(pointer);
    if (bytes < from.inlineStorage || bytes >= from.inlineStorage + TileMappingRequest::kInlineBytes)
        return pointer;
    return reinterpret_cast<const T*>(to.inlineStorage + (bytes - from.inlineStorage));
}

uint32_t TileArgumentBytes(const TileMappingArguments& arguments)
{
    uint32_t bytes = 0;
    if (arguments.coordinates != nullptr)
        bytes += 16 * arguments.regionCount;
    if (arguments.sizes != nullptr)
        bytes += 16 * arguments.regionCount;
    for (const uint32_t* array : {arguments.rangeFlags, arguments.heapRangeStartOffsets, arguments.rangeTileCounts})
        if (array != nullptr)
            bytes += 4 * arguments.rangeCount;
    return bytes;
}

}  // namespace

TileMappingQueue::TileMappingQueue(host::gpu::CommandQueue* directQueue, host::gpu::Fence* fence)
    : m_directQueue(directQueue),
      m_fence(fence),
      m_slots(new TileMappingRequest[kSlotCount]),
      m_wake(new host::Event(false, false)),
      m_fenceEvent(new host::Event(false, false))
{
}

TileMappingQueue::~TileMappingQueue()
{
    Stop();
    Drain();
}

bool TileMappingQueue::Start()
{
    if (m_started)
        return false;
    // The software device may run queued GPU work on the thread that submits, so the consumer
    // gets an ordinary stack rather than the few kilobytes a driver call needs.
    m_started = Thread::Start(host::kThreadPriorityBelowNormal, 0, kDefaultThreadStackSize);
    return m_started;
}

void TileMappingQueue::Stop()
{
    if (!m_started)
        return;
    RequestStop();
    m_wake->Set();
    WaitFinished();
    m_started = false;
}

void TileMappingQueue::SetFenceWait(FenceWait wait, void* context)
{
    m_fenceWait = wait;
    m_fenceWaitContext = context;
}

uint32_t TileMappingQueue::QueuedCount() const
{
    const uint32_t published = m_commitWrite.load(std::memory_order_acquire);
    const uint32_t taken = m_reserveRead.load(std::memory_order_acquire);
    return (published + kSlotCount - taken) % kSlotCount;
}

uint8_t* TileMappingQueue::AllocateArguments(uint32_t bytes) const
{
    if (m_argumentLimit != 0 && bytes >= m_argumentLimit)
        return nullptr;
    return new (std::nothrow) uint8_t[bytes];
}

void TileMappingQueue::Push(const TileMappingArguments& arguments, uint64_t fenceValue)
{
    if (arguments.resource == nullptr || arguments.heap == nullptr)
        return;
    const uint32_t bytes = TileArgumentBytes(arguments);
    uint8_t* memory = nullptr;
    if (bytes > TileMappingRequest::kInlineBytes) {
        memory = AllocateArguments(bytes);
        if (memory == nullptr) {
            // No memory for a copy of the arrays: issue the mapping now, with the caller's arrays.
            // Requests already published go first, so the fence still rises in value order.
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            TileMappingRequest queued;
            while (TryPop(queued))
                IssueAndHoldLocked(queued);
            TileMappingRequest now;
            now.resource = arguments.resource;
            now.heap = arguments.heap;
            now.regionCount = arguments.regionCount;
            now.rangeCount = arguments.rangeCount;
            now.coordinates = arguments.coordinates;
            now.sizes = arguments.sizes;
            now.rangeFlags = arguments.rangeFlags;
            now.heapRangeStartOffsets = arguments.heapRangeStartOffsets;
            now.rangeTileCounts = arguments.rangeTileCounts;
            now.fenceValue = fenceValue;
            Issue(now);
            m_synchronous.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }

    TileRingBackoff backoff;
    uint32_t index = 0;
    for (;;) {
        index = m_reserveWrite.load(std::memory_order_acquire);
        if (NextTileSlot(index) == m_commitRead.load(std::memory_order_acquire)) {
            backoff.Pause();  // full: wait for the consumer
            continue;
        }
        if (m_reserveWrite.compare_exchange_weak(index, NextTileSlot(index), std::memory_order_acq_rel))
            break;
        backoff.Pause();
    }

    TileMappingRequest& slot = m_slots[index];
    slot.argumentMemory = memory;
    uint8_t* cursor = memory != nullptr ? memory : slot.inlineStorage;
    slot.coordinates = CopyTileArray(arguments.coordinates, arguments.regionCount, &cursor);
    slot.sizes = CopyTileArray(arguments.sizes, arguments.regionCount, &cursor);
    slot.rangeFlags = CopyTileArray(arguments.rangeFlags, arguments.rangeCount, &cursor);
    slot.heapRangeStartOffsets = CopyTileArray(arguments.heapRangeStartOffsets, arguments.rangeCount, &cursor);
    slot.rangeTileCounts = CopyTileArray(arguments.rangeTileCounts, arguments.rangeCount, &cursor);
    arguments.resource->AddRef();
    arguments.heap->AddRef();
    slot.resource = arguments.resource;
    slot.heap = arguments.heap;
    slot.regionCount = arguments.regionCount;
    slot.rangeCount = arguments.rangeCount;
    slot.fenceValue = fenceValue;
    slot.flags = 0;

    // Published only after every earlier claim, so the consumer never meets a half-filled slot.
    for (;;) {
        uint32_t expected = index;
        if (m_commitWrite.compare_exchange_weak(expected, NextTileSlot(index), std::memory_order_acq_rel))
            break;
        backoff.Pause();
    }
    // One wake-up per drain is enough: the consumer clears the flag before it drains, so a
    // request published after that sets the event again.
    if (!m_wakePending.load(std::memory_order_acquire) && !m_wakePending.exchange(true, std::memory_order_acq_rel))
        m_wake->Set();
}

bool TileMappingQueue::TryPop(TileMappingRequest& request)
{
    TileRingBackoff backoff;
    for (;;) {
        uint32_t index = m_reserveRead.load(std::memory_order_acquire);
        if (index == m_commitWrite.load(std::memory_order_acquire))
            return false;
        if (!m_reserveRead.compare_exchange_weak(index, NextTileSlot(index), std::memory_order_acq_rel)) {
            backoff.Pause();
            continue;
        }
        const TileMappingRequest& slot = m_slots[index];
        request = slot;
        request.coordinates = RebaseTileArray(slot.coordinates, slot, request);
        request.sizes = RebaseTileArray(slot.sizes, slot, request);
        request.rangeFlags = RebaseTileArray(slot.rangeFlags, slot, request);
        request.heapRangeStartOffsets = RebaseTileArray(slot.heapRangeStartOffsets, slot, request);
        request.rangeTileCounts = RebaseTileArray(slot.rangeTileCounts, slot, request);
        for (;;) {
            uint32_t expected = index;
            if (m_commitRead.compare_exchange_weak(expected, NextTileSlot(index), std::memory_order_acq_rel))
                return true;
            backoff.Pause();
        }
    }
}

void TileMappingQueue::Issue(const TileMappingRequest& request)
{
    m_directQueue->UpdateTileMappings(request.resource, request.regionCount, request.coordinates, request.sizes,
                                      request.heap, request.rangeCount, request.rangeFlags,
                                      request.heapRangeStartOffsets, request.rangeTileCounts, 0);
    m_directQueue->Signal(m_fence, request.fenceValue);
    m_lastSignalled = request.fenceValue;
    m_issued.fetch_add(1, std::memory_order_relaxed);
}

void TileMappingQueue::IssueAndHoldLocked(TileMappingRequest& request)
{
    Issue(request);
    delete[] request.argumentMemory;
    request.argumentMemory = nullptr;
    // The resource stays referenced until the GPU is past its mapping; the heap is referenced by
    // the queued mapping itself.
    m_held[m_heldCount % kHeldCount] = request.resource;
    request.heap->Release();
    if (m_heldCount % kGroupSize == 0)
        m_groupFirstValue = request.fenceValue;
    if (m_heldCount % kGroupSize == kGroupSize - 1) {
        // This group's first mapping is done, and with it all of the group before: let that go.
        WaitForValue(m_groupFirstValue);
        const uint32_t otherHalf = ((m_heldCount / kGroupSize) + 1) % 2;
        for (uint32_t slot = otherHalf * kGroupSize; slot < (otherHalf + 1) * kGroupSize; ++slot) {
            if (m_held[slot] != nullptr)
                m_held[slot]->Release();
            m_held[slot] = nullptr;
        }
    }
    ++m_heldCount;
}

void TileMappingQueue::ReleaseHeldLocked()
{
    if (m_heldCount == 0)
        return;
    WaitForValue(m_lastSignalled);
    for (host::gpu::Resource*& resource : m_held) {
        if (resource != nullptr)
            resource->Release();
        resource = nullptr;
    }
    m_heldCount = 0;
}

void TileMappingQueue::WaitForValue(uint64_t value)
{
    if (m_fence == nullptr || m_fence->GetCompletedValue() >= value)
        return;
    if (m_fenceWait != nullptr) {
        m_fenceWait(m_fenceWaitContext, m_fence, m_fenceEvent.get(), value);
        return;
    }
    m_fence->SetEventOnCompletion(value, m_fenceEvent.get());
    m_fenceEvent->Wait();
}

void TileMappingQueue::Run()
{
    while (!IsStopRequested()) {
        m_wakePending.store(false, std::memory_order_release);
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            TileMappingRequest request;
            while (TryPop(request))
                IssueAndHoldLocked(request);
        }
        m_wake->Wait(10);
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        ReleaseHeldLocked();
    }
}

void TileMappingQueue::Drain()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    TileMappingRequest request;
    while (TryPop(request)) {
        delete[] request.argumentMemory;
        request.resource->Release();
        request.heap->Release();
    }
    ReleaseHeldLocked();
}
