// The native device's tile mappings: requests from any thread go through the tile-mapping queue
// to its thread, which issues them on the direct queue.
#include "gpu/NativeGpuDevice.h"

#include "gpu/TileMappingQueue.h"

#include <new>

namespace {

void WaitForTileFence(void* context, host::gpu::Fence* fence, host::Event* event, uint64_t value)
{
    static_cast<NativeGpuDevice*>(context)->WaitForFence(fence, event, value);
}

}  // namespace

Result NativeGpuDevice::CreateTileMappingQueue()
{
    if (m_queues[0] == nullptr || m_tileMappingFence == nullptr)
        return kResultDeviceObjectNotCreated;
    m_tileMappingQueue.reset(new (std::nothrow) TileMappingQueue(m_queues[0], m_tileMappingFence));
    if (m_tileMappingQueue == nullptr)
        return kResultDeviceObjectNotCreated;
    m_tileMappingQueue->SetFenceWait(WaitForTileFence, this);
    if (!m_tileMappingQueue->Start())
        return kResultDeviceObjectNotCreated;
    return kResultOk;
}

void NativeGpuDevice::StopTileMappingQueue()
{
    if (m_tileMappingQueue != nullptr)
        m_tileMappingQueue->Stop();
}

void NativeGpuDevice::ReleaseTileMappingQueue()
{
    if (m_tileMappingQueue == nullptr)
        return;
    m_tileMappingQueue->Stop();
    m_tileMappingQueue->Drain();
    m_tileMappingQueue.reset();
}

uint64_t NativeGpuDevice::UpdateTileMappings(host::gpu::Resource* resource, uint32_t regionCount,
                                             const host::gpu::TiledResourceCoordinate* coordinates,
                                             const host::gpu::TileRegionSize* sizes, host::gpu::Heap* heap,
                                             uint32_t rangeCount, const uint32_t* rangeFlags,
                                             const uint32_t* heapRangeStartOffsets, const uint32_t* rangeTileCounts)
{
    std::lock_guard<std::mutex> lock(m_tileMappingSubmitLock);
    // A value handed out for a request that maps nothing would never be signalled on its own, and
    // a queue waiting for it would wait for the next mapping: such a request gets the last value.
    if (resource == nullptr || heap == nullptr || m_tileMappingQueue == nullptr)
        return m_tileMappingFenceValue;
    const uint64_t value = ++m_tileMappingFenceValue;
    TileMappingArguments arguments;
    arguments.resource = resource;
    arguments.regionCount = regionCount;
    arguments.coordinates = coordinates;
    arguments.sizes = sizes;
    arguments.heap = heap;
    arguments.rangeCount = rangeCount;
    arguments.rangeFlags = rangeFlags;
    arguments.heapRangeStartOffsets = heapRangeStartOffsets;
    arguments.rangeTileCounts = rangeTileCounts;
    m_tileMappingQueue->Push(arguments, value);
    return value;
}
