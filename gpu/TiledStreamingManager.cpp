// The tiled streaming manager's heap, tiles, records and reserved textures.
#include "gpu/TiledStreamingManager.h"

#include "gpu/GpuBuffer.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"
#include "host/thread/HostThread.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/UnitAllocator.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kTileHeapFlags = 0x44;  // no buffers, no render-target or depth textures
constexpr uint32_t kFeedbackBytes = TiledStreamingManager::kRecordCount / 8;
constexpr uint32_t kFeedbackFormat = 0x40150;  // R32 typeless
constexpr uint32_t kFirstPathCapacity = 128;

}  // namespace

TiledStreamingManager::TiledStreamingManager(NativeGpuDevice* device) : m_device(device)
{
    for (uint32_t w = 0; w < kWordCount; ++w) {
        m_freeSnapshot[w] = ~uint64_t{0};
        m_releaseBits[w].store(0, std::memory_order_relaxed);
        m_recordFree[w] = ~uint64_t{0};
    }
    m_readJob.SetFunction(Callable<void()>::FromMethod<TiledStreamingManager, &TiledStreamingManager::ReadBatch>(this));
}

TiledStreamingManager::~TiledStreamingManager()
{
    Shutdown();
}

bool TiledStreamingManager::Initialize(uint64_t heapSize, bool ownThread)
{
    if (heapSize < kTileSize || m_tileCount != 0)
        return false;
    // 1. Tile ranges come from a unit allocator over one 4-byte slot per tile; it has no page
    // source, so a full heap answers -1 instead of growing.
    m_tileCount = static_cast<uint32_t>(heapSize / kTileSize);
    m_tileArray.reset(new (std::nothrow) uint32_t[m_tileCount]);
    m_tileRanges = new (std::nothrow) UnitAllocator();
    // The allocator's bookkeeping comes from the process heap allocator, or, before the memory
    // system exists (tools, tests), from one of the manager's own.
    Allocator* backing = GetMallocAllocator();
    if (backing == nullptr) {
        m_ownBacking = new (std::nothrow) MallocAllocator();
        if (m_ownBacking != nullptr && m_ownBacking->Initialize(nullptr, kLockOwned, nullptr, nullptr) < 0) {
            m_ownBacking->Release();
            m_ownBacking = nullptr;
        }
        backing = m_ownBacking;
    }
    if (m_tileArray == nullptr || m_tileRanges == nullptr || backing == nullptr ||
        m_tileRanges->Initialize(nullptr, kLockOwned, nullptr, backing) < 0 ||
        m_tileRanges->Configure(uint64_t{m_tileCount} * 4, 4, m_tileArray.get()) < 0)
        return false;
    m_zeroTile = AllocateTiles(1);

    // 2. The heap.
    host::gpu::Device* native = m_device != nullptr ? m_device->GetNativeDevice() : nullptr;
    if (native != nullptr) {
        host::gpu::HeapDesc heapDesc;
        heapDesc.sizeInBytes = uint64_t{m_tileCount} * kTileSize;
        heapDesc.flags = kTileHeapFlags;
        if (const auto hr = native->CreateHeap(heapDesc, &m_heap); host::gpu::Failed(hr)) {
            m_device->ReportDeviceError(hr);
            return false;
        }
        // 3. The zero texture: one tile, mapped to the zero tile.
        host::gpu::ResourceDesc zero;
        zero.dimension = host::gpu::ResourceDimension::kTexture2D;
        zero.alignment = kTileSize;
        zero.width = 128;
        zero.height = 128;
        zero.format = host::gpu::kFormatR32Uint;
        zero.layout = host::gpu::TextureLayout::k64KbUndefinedSwizzle;
        if (const auto hr = native->CreateReservedResource(zero, host::gpu::kStateCommon, nullptr, &m_zeroTexture);
            host::gpu::Failed(hr)) {
            m_device->ReportDeviceError(hr);
            return false;
        }
        const host::gpu::TiledResourceCoordinate at{};
        const host::gpu::TileRegionSize one{1, 0, 1, 1, 1};
        const uint32_t flags = 0;
        const uint32_t start = static_cast<uint32_t>(m_zeroTile);
        const uint32_t count = 1;
        if (host::gpu::CommandQueue* direct = m_device->GetQueue(0))
            direct->UpdateTileMappings(m_zeroTexture, 1, &at, &one, m_heap, 1, &flags, &start, &count, 0);
        // 4. Its contents are zero; skipped without upload memory.
        if (UploadBufferManager* uploads = m_device->GetUploadBufferManager()) {
            const uint64_t handle = uploads->Allocate(kTileSize, 128);
            if (handle != UploadBufferManager::kNoUpload) {
                std::memset(uploads->GetCpuAddress(handle), 0, kTileSize);
                uploads->UploadTile(handle, m_zeroTexture, {host::gpu::kFormatR32Uint, 128, 128, 1, 512});
            }
        }
    }

    // 5. Records and their bits.
    m_recordRegion.reset(new (std::nothrow) unsigned char[sizeof(StreamedTextureRecord) * kRecordCount]);
    if (m_recordRegion == nullptr || !m_loadingBits.Resize(kRecordCount) || !m_controlledBits.Resize(kRecordCount))
        return false;
    // 8. The request entries.
    m_requests.reset(new (std::nothrow) ReadEntry[kRequestCount]);
    if (m_requests == nullptr)
        return false;
    for (uint32_t i = 0; i < kRequestCount; ++i) {
        m_requests[i].path.reset(new (std::nothrow) char[kFirstPathCapacity]);
        if (m_requests[i].path == nullptr)
            return false;
        m_requests[i].pathCapacity = kFirstPathCapacity;
    }
    // 7. The thread.
    if (!ownThread)
        return true;
    m_threadStarted = Thread::Start(host::kThreadPriorityBelowNormal, 0, 0);
    return m_threadStarted;
}

bool TiledStreamingManager::CreateFeedbackView()
{
    if (m_feedbackView != nullptr)
        return true;
    GpuBufferDesc desc;
    desc.size = kFeedbackBytes;
    desc.memoryKind = ToByte(GpuMemoryKind::Default);
    desc.bindFlags = kGpuBindUnorderedAccess;
    desc.cpuAccessFlags = kGpuCpuAccessReadBack;
    desc.raw = 1;
    GpuResource* buffer = CreateGpuStructuredBuffer(desc, 0);
    if (buffer == nullptr)
        return false;
    m_feedbackView = CreateUnorderedAccessView(buffer, GpuViewDesc::Buffer(kFeedbackFormat, 0, kFeedbackBytes / 4, 1));
    buffer->Release();
    return m_feedbackView != nullptr;
}

void TiledStreamingManager::Shutdown()
{
    if (m_threadStarted) {
        RequestStop();
        m_frameReady.Set();
        WaitFinished();
        m_threadStarted = false;
    }
    if (m_readJobStarted) {
        m_readJob.Wait();
        m_readJobStarted = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pendingCount != 0)
            CompleteReads();
        if (m_mappedBuffer != nullptr) {
            GpuBuffer::Unmap(m_mappedBuffer);
            m_mappedBuffer = nullptr;
        }
        m_mappedFeedback = nullptr;
    }
    if (m_recordRegion != nullptr) {
        for (uint32_t w = 0; w < kWordCount; ++w) {
            uint64_t released = m_releaseBits[w].exchange(0) & ~m_recordFree[w];
            for (; released != 0; released &= released - 1)
                FreeRecord(Record(w * 64 + static_cast<uint32_t>(__builtin_ctzll(released))));
        }
    }
    if (m_feedbackView != nullptr) {
        m_feedbackView->Release();
        m_feedbackView = nullptr;
    }
    m_loadingBits.Free();
    m_controlledBits.Free();
    m_recordRegion.reset();
    if (m_zeroTile >= 0)
        FreeTiles(m_zeroTile);
    m_zeroTile = -1;
    if (m_zeroTexture != nullptr) {
        m_zeroTexture->Release();
        m_zeroTexture = nullptr;
    }
    if (m_heap != nullptr) {
        m_heap->Release();
        m_heap = nullptr;
    }
    if (m_tileRanges != nullptr) {
        m_tileRanges->Release();
        m_tileRanges = nullptr;
    }
    if (m_ownBacking != nullptr) {
        m_ownBacking->Release();
        m_ownBacking = nullptr;
    }
    m_tileArray.reset();
    m_tileCount = 0;
    m_requests.reset();
}

int32_t TiledStreamingManager::AllocateTiles(uint32_t count)
{
    if (m_tileRanges == nullptr || count == 0)
        return -1;
    void* info = nullptr;
    auto* slot = static_cast<uint32_t*>(m_tileRanges->Allocate(uint64_t{count} * 4, 4, &info));
    if (slot == nullptr)
        return -1;
    *slot = count;
    m_usedTilesMirror = m_usedTiles.fetch_add(count, std::memory_order_acq_rel) + count;
    return static_cast<int32_t>(slot - m_tileArray.get());
}

void TiledStreamingManager::FreeTiles(int32_t first)
{
    if (first < 0 || static_cast<uint32_t>(first) >= m_tileCount || m_tileRanges == nullptr)
        return;
    uint32_t* slot = m_tileArray.get() + first;
    const uint32_t count = *slot;
    m_usedTilesMirror = m_usedTiles.fetch_sub(count, std::memory_order_acq_rel) - count;
    m_tileRanges->Free(slot, uint64_t{count} * 4);
}

StreamedTextureRecord* TiledStreamingManager::Record(uint32_t index)
{
    if (m_recordRegion == nullptr || index >= kRecordCount)
        return nullptr;
    return reinterpret_cast<StreamedTextureRecord*>(m_recordRegion.get()) + index;
}

StreamedTextureRecord* TiledStreamingManager::CreateRecord(GpuTextureImpl* texture)
{
    if (m_recordRegion == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_recordLock);
    for (uint32_t w = 0; w < kWordCount; ++w) {
        if (m_recordFree[w] == 0)
            continue;
        const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(m_recordFree[w]));
        m_recordFree[w] &= ~(uint64_t{1} << bit);
        const uint32_t index = w * 64 + bit;
        StreamedTextureRecord* record = new (Record(index)) StreamedTextureRecord(texture, static_cast<uint16_t>(index));
        std::atomic_ref<uint64_t>(m_controlledBits.Words()[w]).fetch_or(uint64_t{1} << bit);
        std::atomic_ref<uint64_t>(m_loadingBits.Words()[w]).fetch_and(~(uint64_t{1} << bit));
        return record;
    }
    return nullptr;
}

void TiledStreamingManager::FreeRecord(StreamedTextureRecord* record)
{
    const uint32_t index = record->Index();
    ReleaseRecordTiles(record);
    record->~StreamedTextureRecord();
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_recordFree[index / 64] |= uint64_t{1} << (index % 64);
}

void TiledStreamingManager::MarkRecordReleased(const StreamedTextureRecord* record)
{
    if (record == nullptr)
        return;
    const uint32_t index = record->Index();
    m_releaseBits[index / 64].fetch_or(uint64_t{1} << (index % 64), std::memory_order_acq_rel);
}

void TiledStreamingManager::SetFeedbackControlled(const StreamedTextureRecord* record, bool on)
{
    if (record == nullptr || m_recordRegion == nullptr)
        return;
    const uint32_t index = record->Index();
    std::atomic_ref<uint64_t> word(m_controlledBits.Words()[index / 64]);
    if (on)
        word.fetch_or(uint64_t{1} << (index % 64));
    else
        word.fetch_and(~(uint64_t{1} << (index % 64)));
}

bool TiledStreamingManager::IsLoading(const StreamedTextureRecord* record) const
{
    return record != nullptr && m_loadingBits.BitCount() != 0 && m_loadingBits.Test(record->Index());
}

host::gpu::Resource* TiledStreamingManager::CreateReservedTexture(const host::gpu::ResourceDesc& desc,
                                                                  const host::gpu::ClearValue* clearValue,
                                                                  StreamedTextureRecord* record)
{
    host::gpu::Device* native = m_device != nullptr ? m_device->GetNativeDevice() : nullptr;
    if (native == nullptr || m_heap == nullptr || record == nullptr)
        return nullptr;
    host::gpu::Resource* resource = nullptr;
    if (const auto hr = native->CreateReservedResource(desc, host::gpu::kStateCommon, clearValue, &resource);
        host::gpu::Failed(hr)) {
        m_device->ReportDeviceError(hr);
        return nullptr;
    }
    // Volumes have one slice whatever their depth.
    uint32_t subresources = desc.mipLevels;
    if (desc.dimension != host::gpu::ResourceDimension::kTexture3D)
        subresources *= desc.depthOrArraySize;
    host::gpu::PackedMipInfo packed;
    std::vector<host::gpu::SubresourceTiling> tilings(subresources);
    uint32_t total = 0;
    native->GetResourceTiling(resource, &total, &packed, nullptr, &subresources, 0, tilings.data());

    std::vector<host::gpu::TiledResourceCoordinate> coordinates;
    std::vector<host::gpu::TileRegionSize> sizes;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> counts;
    uint32_t running = 0;
    const auto addRegion = [&](uint32_t subresource, uint32_t tiles) {
        coordinates.push_back({0, 0, 0, subresource});
        sizes.push_back({tiles, 0, 0, 0, 0});
        starts.push_back(running);
        counts.push_back(tiles);
        running += tiles;
    };
    const auto tilesOf = [&](uint32_t mip) {
        return tilings[mip].widthInTiles * tilings[mip].heightInTiles * tilings[mip].depthInTiles;
    };
    for (uint32_t mip = 1; mip < packed.numStandardMips; ++mip)
        addRegion(mip, tilesOf(mip));
    if (packed.numPackedMips != 0)
        addRegion(packed.numStandardMips, packed.numTilesForPackedMips);
    const uint32_t lowTiles = running;
    int32_t first = -1;
    if (lowTiles != 0) {
        first = AllocateTiles(lowTiles);
        if (first < 0) {
            resource->Release();
            return nullptr;
        }
        for (uint32_t& start : starts)
            start += static_cast<uint32_t>(first);
    }
    uint32_t topTiles = 0;
    if (packed.numStandardMips >= 1) {
        coordinates.push_back({0, 0, 0, 0});
        sizes.push_back({1, 0, 0, 0, 0});
        starts.push_back(static_cast<uint32_t>(m_zeroTile));
        counts.push_back(1);
        topTiles = tilesOf(0);
    }
    std::vector<uint32_t> flags(coordinates.size(), 0);
    if (!coordinates.empty())
        record->mappingSequence = m_device->UpdateTileMappings(
            resource, static_cast<uint32_t>(coordinates.size()), coordinates.data(), sizes.data(), m_heap,
            static_cast<uint32_t>(flags.size()), flags.data(), starts.data(), counts.data());
    m_outstandingBytes.fetch_add(static_cast<int64_t>(uint64_t{topTiles} * kTileSize), std::memory_order_acq_rel);
    record->lowMipRange = first;
    record->lowMipTileCount = lowTiles;
    record->topMipTileCount = topTiles;
    record->resource = resource;
    return resource;
}

void TiledStreamingManager::ReleaseRecordTiles(StreamedTextureRecord* record)
{
    if (record->lowMipRange != -1) {
        FreeTiles(record->lowMipRange);
        record->lowMipRange = -1;
    }
    if (record->topMipRange == -1) {
        m_outstandingBytes.fetch_sub(static_cast<int64_t>(uint64_t{record->topMipTileCount} * kTileSize),
                                     std::memory_order_acq_rel);
    } else {
        FreeTiles(record->topMipRange);
        record->topMipRange = -1;
    }
}

uint64_t TiledStreamingManager::EvictTopMip(StreamedTextureRecord* record)
{
    if (record == nullptr || record->topMipRange == -1)
        return 0;
    const host::gpu::TiledResourceCoordinate at{};
    const host::gpu::TileRegionSize one{1, 0, 1, 1, 1};
    const uint32_t flags = 0;
    const uint32_t start = static_cast<uint32_t>(m_zeroTile);
    const uint32_t count = 1;
    if (m_device != nullptr && record->resource != nullptr)
        m_device->UpdateTileMappings(record->resource, 1, &at, &one, m_heap, 1, &flags, &start, &count);
    const uint64_t bytes = uint64_t{record->topMipTileCount} * kTileSize;
    m_outstandingBytes.fetch_add(static_cast<int64_t>(bytes), std::memory_order_acq_rel);
    FreeTiles(record->topMipRange);
    record->topMipRange = -1;
    return bytes;
}

bool TiledStreamingManager::DefaultResidencyPredicate(void*, uint8_t usage, uint8_t loadPending, uint64_t bytes)
{
    const uint64_t available = GetAvailableMemory();
    if (usage > 1 || available < 0x10000000)
        return false;
    return !(loadPending != 0 && available < bytes + 0x18000000);
}
