#include "host/gpu/CommandQueue.h"

#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"

namespace host::gpu {

CommandQueue::CommandQueue(Device* device, const CommandQueueDesc& desc) : DeviceObject(device), m_desc(desc)
{
    device->GetScheduler().AddQueue(this);
}

CommandQueue::~CommandQueue()
{
    GetDevice()->GetScheduler().RemoveQueue(this);
}

void CommandQueue::ExecuteCommandLists(uint32_t count, CommandList* const* lists)
{
    for (uint32_t i = 0; i < count; ++i) {
        CommandList* list = lists[i];
        if (!list->IsClosed()) {
            GetDevice()->GetValidator().Report("command list '" + list->Name() + "' executed without Close");
            continue;
        }
        if (list->GetType() != m_desc.type) {
            GetDevice()->GetValidator().Report("command list '" + list->Name() + "' executed on a queue of another type");
            continue;
        }
        QueueItem item;
        item.kind = QueueItem::Kind::kExecute;
        item.batch = list->Snapshot();
        {
            std::lock_guard<std::mutex> lock(GetDevice()->GetScheduler().Mutex());
            for (Resource* resource : item.batch.resources)
                resource->BeginUse();
            if (item.batch.allocator != nullptr)
                item.batch.allocator->BeginUse();
        }
        GetDevice()->GetScheduler().Submit(this, std::move(item));
    }
}

HResult CommandQueue::SubmitFenceItem(QueueItem::Kind kind, Fence* fence, uint64_t value)
{
    if (fence == nullptr)
        return kInvalidArg;
    QueueItem item;
    item.kind = kind;
    item.fence = fence;
    item.value = value;
    fence->AddRef();
    GetDevice()->GetScheduler().Submit(this, std::move(item));
    return kOk;
}

HResult CommandQueue::Signal(Fence* fence, uint64_t value)
{
    return SubmitFenceItem(QueueItem::Kind::kSignal, fence, value);
}

HResult CommandQueue::Wait(Fence* fence, uint64_t value)
{
    return SubmitFenceItem(QueueItem::Kind::kWait, fence, value);
}

void CommandQueue::UpdateTileMappings(Resource* resource, uint32_t regionCount,
                                      const TiledResourceCoordinate* coordinates, const TileRegionSize* sizes,
                                      Heap* heap, uint32_t rangeCount, const uint32_t* rangeFlags,
                                      const uint32_t* heapRangeStartOffsets, const uint32_t* rangeTileCounts,
                                      uint32_t /*flags*/)
{
    if (resource == nullptr) {
        GetDevice()->GetValidator().Report("tile mapping without a resource");
        return;
    }
    // What the mapping covers: the tiles of its ranges (skipped ranges map nothing), else those
    // of its regions.
    uint64_t tiles = 0;
    if (rangeCount != 0) {
        for (uint32_t range = 0; range < rangeCount; ++range) {
            if (rangeFlags != nullptr && (rangeFlags[range] & kTileRangeSkip) != 0)
                continue;
            tiles += rangeTileCounts != nullptr ? rangeTileCounts[range] : 1;
        }
    } else {
        for (uint32_t region = 0; region < regionCount; ++region)
            tiles += sizes != nullptr ? sizes[region].numTiles : 1;
    }
    QueueItem item;
    item.kind = QueueItem::Kind::kTileMapping;
    item.resource = resource;
    item.heap = heap;
    item.tiles = tiles;
    TileMappingWork& work = item.tileWork;
    work.heap = heap;
    for (uint32_t region = 0; region < regionCount; ++region) {
        work.coordinates.push_back(coordinates != nullptr ? coordinates[region] : TiledResourceCoordinate{});
        work.sizes.push_back(sizes != nullptr ? sizes[region] : TileRegionSize{1, 0, 1, 1, 1});
    }
    for (uint32_t range = 0; range < rangeCount; ++range) {
        work.rangeFlags.push_back(rangeFlags != nullptr ? rangeFlags[range] : 0);
        work.rangeStarts.push_back(heapRangeStartOffsets != nullptr ? heapRangeStartOffsets[range] : 0);
        if (rangeTileCounts != nullptr)
            work.rangeCounts.push_back(rangeTileCounts[range]);
    }
    {
        std::lock_guard<std::mutex> lock(GetDevice()->GetScheduler().Mutex());
        resource->BeginUse();
    }
    if (heap != nullptr)
        heap->AddRef();
    GetDevice()->GetScheduler().Submit(this, std::move(item));
}

HResult CommandQueue::GetTimestampFrequency(uint64_t* frequency) const
{
    if (frequency == nullptr)
        return kInvalidArg;
    *frequency = GetDevice()->Profile().timestampFrequency;
    return kOk;
}

}  // namespace host::gpu
