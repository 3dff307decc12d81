// Recording of upload copies and read-backs into the slot lists of the recording parity.
#include "gpu/UploadBufferManager.h"
#include "gpu/UploadBufferManagerPage.h"

#include "host/gpu/CommandList.h"
#include "host/gpu/Resource.h"

#include <cstring>

namespace {
// Which list kind each barrier batch is issued on.
constexpr uint32_t kBatchListKind[UploadBufferManager::kBarrierBatches] = {1, 2, 4, 5};
}  // namespace

uint32_t UploadBufferManager::NextSlot()
{
    return m_slotCounter.fetch_add(1, std::memory_order_relaxed) % kSlotCount;
}

void UploadBufferManager::AddBarrier(uint32_t slot, uint32_t batch, host::gpu::Resource* resource, uint32_t after,
                                     uint32_t before, uint32_t subresource)
{
    uint32_t& count = m_barrierCounts[slot][batch];
    if (count != 0 && count % kBarriersPerFlush == 0)
        m_lists[m_recordingParity][slot][kBatchListKind[batch]]->ResourceBarrier(kBarriersPerFlush, m_barriers[slot][batch]);
    host::gpu::ResourceBarrier& barrier = m_barriers[slot][batch][count % kBarriersPerFlush];
    barrier = host::gpu::ResourceBarrier();
    barrier.resource = resource;
    barrier.subresource = subresource;
    barrier.stateBefore = before;
    barrier.stateAfter = after;
    ++count;
}

void UploadBufferManager::FlushBarriers(uint32_t parity, uint32_t slot, uint32_t batch)
{
    const uint32_t count = m_barrierCounts[slot][batch];
    if (count != 0)
        m_lists[parity][slot][kBatchListKind[batch]]->ResourceBarrier((count - 1) % kBarriersPerFlush + 1,
                                                                       m_barriers[slot][batch]);
}

UploadBufferManager::Page* UploadBufferManager::StageHandle(uint64_t handle, host::gpu::Resource* destination,
                                                            uint32_t size, uint32_t* offset)
{
    Page* page = TakeHandle(handle, offset);
    if (page == nullptr || destination == nullptr)
        return nullptr;
    // Callers wrote the cached copy; the GPU reads the mapped page.
    std::memcpy(page->mapped + *offset, page->shadow + *offset, size);
    return page;
}

void UploadBufferManager::CopyToResource(uint64_t handle, host::gpu::Resource* destination, uint32_t size)
{
    CopyToBuffer(handle, destination, size, host::gpu::kStateCommon);
}

void UploadBufferManager::CopyToBuffer(uint64_t handle, host::gpu::Resource* destination, uint32_t size,
                                       uint32_t recordedState)
{
    uint32_t offset = 0;
    Page* page = StageHandle(handle, destination, size, &offset);
    if (page == nullptr)
        return;
    const uint32_t slot = NextSlot();
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    host::gpu::CommandList* const* lists = m_lists[m_recordingParity][slot];
    lists[1]->DiscardResource(destination, nullptr);
    lists[0]->CopyBufferRegion(destination, 0, page->resource, offset, size);
    if (recordedState != host::gpu::kStateCopyDest)
        AddBarrier(slot, 1, destination, recordedState, host::gpu::kStateCopyDest, host::gpu::kAllSubresources);
}

void UploadBufferManager::UploadTile(uint64_t handle, host::gpu::Resource* destination,
                                     const host::gpu::SubresourceFootprint& footprint)
{
    CopyToTexture(handle, destination, 0, kTileBytes, footprint, host::gpu::kStateCommon);
}

void UploadBufferManager::CopyToTexture(uint64_t handle, host::gpu::Resource* destination, uint32_t subresource,
                                        uint32_t size, const host::gpu::SubresourceFootprint& footprint,
                                        uint32_t recordedState)
{
    uint32_t offset = 0;
    Page* page = StageHandle(handle, destination, size, &offset);
    if (page == nullptr)
        return;
    const uint32_t slot = NextSlot();
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    host::gpu::TextureCopyLocation target;
    target.resource = destination;
    target.subresourceIndex = subresource;
    host::gpu::TextureCopyLocation source;
    source.resource = page->resource;
    source.type = host::gpu::TextureCopyType::kPlacedFootprint;
    source.placedFootprint.offset = offset;
    source.placedFootprint.footprint = footprint;
    m_lists[m_recordingParity][slot][0]->CopyTextureRegion(&target, 0, 0, 0, &source, nullptr);
    if (recordedState != host::gpu::kStateCopyDest)
        AddBarrier(slot, 1, destination, recordedState, host::gpu::kStateCopyDest, subresource);
}

void UploadBufferManager::ReadBackBuffer(host::gpu::Resource* destination, host::gpu::Resource* source,
                                         uint32_t recordedState)
{
    if (destination == nullptr || source == nullptr || !m_initialized)
        return;
    const uint32_t slot = NextSlot();
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    host::gpu::CommandList* const* lists = m_lists[m_recordingParity][slot];
    lists[4]->DiscardResource(destination, nullptr);
    lists[3]->CopyResource(destination, source);
    if (recordedState != host::gpu::kStateCopySource) {
        AddBarrier(slot, 2, source, host::gpu::kStateCopySource, recordedState, host::gpu::kAllSubresources);
        AddBarrier(slot, 3, source, recordedState, host::gpu::kStateCopySource, host::gpu::kAllSubresources);
    }
}

void UploadBufferManager::ReadBackTexture(host::gpu::Resource* destination, host::gpu::Resource* source,
                                          const host::gpu::PlacedSubresourceFootprint* footprints, uint32_t mips,
                                          uint32_t recordedState)
{
    if (destination == nullptr || source == nullptr || footprints == nullptr || !m_initialized)
        return;
    const uint32_t slot = NextSlot();
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    host::gpu::CommandList* const* lists = m_lists[m_recordingParity][slot];
    lists[4]->DiscardResource(destination, nullptr);
    for (uint32_t mip = 0; mip < mips; ++mip) {
        host::gpu::TextureCopyLocation target;
        target.resource = destination;
        target.type = host::gpu::TextureCopyType::kPlacedFootprint;
        target.placedFootprint = footprints[mip];
        host::gpu::TextureCopyLocation from;
        from.resource = source;
        from.subresourceIndex = mip;
        lists[3]->CopyTextureRegion(&target, 0, 0, 0, &from, nullptr);
    }
    if (recordedState != host::gpu::kStateCopySource) {
        AddBarrier(slot, 2, source, host::gpu::kStateCopySource, recordedState, host::gpu::kAllSubresources);
        AddBarrier(slot, 3, source, recordedState, host::gpu::kStateCopySource, host::gpu::kAllSubresources);
    }
}
