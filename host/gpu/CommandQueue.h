#pragma once
// CommandQueue: a direct, compute or copy queue. ExecuteCommandLists, Signal and Wait become
// items of the queue that the device's Scheduler runs in order, each once its waits are met.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"
#include "host/gpu/TileMappingWork.h"

#include <cstdint>
#include <deque>

namespace host::gpu {

class CommandList;
class Fence;
class Heap;
class Resource;

struct QueueItem {
    enum class Kind : uint8_t { kExecute, kSignal, kWait, kTileMapping };
    Kind kind = Kind::kExecute;
    RecordedBatch batch;
    Fence* fence = nullptr;  // holds a reference while queued
    uint64_t value = 0;
    // A tile mapping: the resource is in use and the heap referenced while queued.
    Resource* resource = nullptr;
    Heap* heap = nullptr;
    uint64_t tiles = 0;
    TileMappingWork tileWork;
};

class CommandQueue : public DeviceObject {
public:
    CommandQueue(Device* device, const CommandQueueDesc& desc);
    ~CommandQueue() override;

    const CommandQueueDesc& GetDesc() const { return m_desc; }
    void ExecuteCommandLists(uint32_t count, CommandList* const* lists);
    HResult Signal(Fence* fence, uint64_t value);
    HResult Wait(Fence* fence, uint64_t value);
    // Maps tiles of `heap` into the reserved resource, in queue order. The arrays are read during
    // the call; null arrays take their defaults (one tile per region, flags none, heap offset 0,
    // and the last range covering the tiles left).
    void UpdateTileMappings(Resource* resource, uint32_t regionCount, const TiledResourceCoordinate* coordinates,
                            const TileRegionSize* sizes, Heap* heap, uint32_t rangeCount, const uint32_t* rangeFlags,
                            const uint32_t* heapRangeStartOffsets, const uint32_t* rangeTileCounts, uint32_t flags);
    HResult GetTimestampFrequency(uint64_t* frequency) const;

    // The scheduler's: items not yet run, under its lock.
    std::deque<QueueItem>& PendingLocked() { return m_pending; }

private:
    HResult SubmitFenceItem(QueueItem::Kind kind, Fence* fence, uint64_t value);

    CommandQueueDesc m_desc;
    std::deque<QueueItem> m_pending;
};

}  // namespace host::gpu
