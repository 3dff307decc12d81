#pragma once
// UploadBufferManager: the device's one owner of CPU-to-GPU upload memory and of the copies that
// move it into GPU resources. Callers take space in large upload pages (Allocate), write it
// through GetCpuAddress (a cached CPU copy of the page), then record one copy per handle into a
// buffer or texture, or give the handle back with Free. Copies go to copy-queue lists and the
// transitions around them to small direct-queue lists, eight recording slots of each; twice a
// frame the device submits them in a fixed order ordered by six fences, and pages are destroyed
// only four end-of-frame submissions after their last reference.
//
// Owned by the native GPU device (created with it, Shutdown before its queues go). Allocate,
// Free, the copies and the read-backs may be called from any thread (the main lock for pages,
// one of eight slot locks for recording); the submissions come from the frame end on the main
// thread and hold all slot locks from SubmitBeginFrame to SubmitEndFrame.
#include "host/gpu/GpuTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace host {
class Event;
}
namespace host::gpu {
class Allocation;
class Allocator;
class CommandAllocator;
class CommandList;
class CommandQueue;
class Device;
class Fence;
class Resource;
}  // namespace host::gpu
struct ReportText;
struct StagingRecord;
class JobWorkerPool;

// What the manager works with: the native device, its memory allocator, the direct and copy
// queues, and where failed native calls are reported.
struct UploadManagerContext {
    host::gpu::Device* device = nullptr;
    host::gpu::Allocator* allocator = nullptr;
    host::gpu::CommandQueue* directQueue = nullptr;
    host::gpu::CommandQueue* copyQueue = nullptr;
    void (*reportError)(void* context, int32_t hresult) = nullptr;
    void* reportContext = nullptr;
};

class UploadBufferManager {
public:
    // An upload handle: page index in the low 32 bits, byte offset in the high 32 bits.
    static constexpr uint64_t kNoUpload = ~uint64_t{0};
    static constexpr uint32_t kSlotCount = 8;
    static constexpr uint32_t kListKinds = 6;
    static constexpr uint32_t kBarrierBatches = 4;
    static constexpr uint32_t kBarriersPerFlush = 64;
    static constexpr uint32_t kPageGranularity = 32u << 20;
    // Page sizes are 32 bits: a request above this would round past 4 GiB.
    static constexpr uint64_t kLargestRequest = 0x100000000ull - kPageGranularity;
    static constexpr uint32_t kTileBytes = 65536;

    UploadBufferManager();
    ~UploadBufferManager();
    UploadBufferManager(const UploadBufferManager&) = delete;
    UploadBufferManager& operator=(const UploadBufferManager&) = delete;

    // Creates every allocator, list, fence and event; false on the first failure (reported).
    bool Initialize(const UploadManagerContext& context);
    // Waits for the GPU to finish with everything and releases it all; nothing without Initialize.
    void Shutdown();

    // Space of `size` bytes (at least 1) aligned to `alignment` (a power of two); kNoUpload when
    // no page can be had or the size is above kLargestRequest.
    uint64_t Allocate(uint64_t size, uint32_t alignment);
    // Where the caller writes the handle's data; null for kNoUpload.
    uint8_t* GetCpuAddress(uint64_t handle) const;
    // Gives a handle back without a copy.
    void Free(uint64_t handle);

    // Each copy consumes its handle. `recordedState` is the state the destination's tracker holds
    // for it (all subresources, or the subresource named); it is restored after the copy.
    // `size` bytes at the handle into offset 0 of `destination`, which ends in COMMON.
    void CopyToResource(uint64_t handle, host::gpu::Resource* destination, uint32_t size);
    // `size` bytes into a buffer's GPU copy of the current frame parity.
    void CopyToBuffer(uint64_t handle, host::gpu::Resource* destination, uint32_t size, uint32_t recordedState);
    // One 64 KiB tile in the layout of `footprint` into subresource 0 of a texture.
    void UploadTile(uint64_t handle, host::gpu::Resource* destination, const host::gpu::SubresourceFootprint& footprint);
    // One subresource whose `size` bytes lie at the handle in the layout of `footprint`.
    void CopyToTexture(uint64_t handle, host::gpu::Resource* destination, uint32_t subresource, uint32_t size,
                       const host::gpu::SubresourceFootprint& footprint, uint32_t recordedState);
    // The whole of `source` (a buffer's GPU copy of the previous parity) into a read-back buffer.
    void ReadBackBuffer(host::gpu::Resource* destination, host::gpu::Resource* source, uint32_t recordedState);
    // One placed-footprint copy per mip of subresources 0..mips-1 of `source` into `destination`
    // (footprints[i] gives mip i's place in it), with the same barriers as ReadBackBuffer.
    void ReadBackTexture(host::gpu::Resource* destination, host::gpu::Resource* source,
                         const host::gpu::PlacedSubresourceFootprint* footprints, uint32_t mips, uint32_t recordedState);

    // Per-frame staging (resources with one GPU copy per frame parity). The creators answer a
    // record whose upload buffer the owner writes (null when none could be made); Retire stops
    // its copies, Release lets the next staging pass free it. Null records are ignored.
    // `copies` are the two GPU copies; `size` the bytes of one parity.
    StagingRecord* CreateBufferStaging(host::gpu::Resource* const copies[2], uint32_t size);
    // Every mip of every array slice of a texture (mips, array slices and extents as created,
    // format after any substitution; depth 1 unless 3D).
    StagingRecord* CreateTextureStaging(host::gpu::Resource* const copies[2], uint32_t format, uint32_t width,
                                        uint32_t height, uint32_t depth, uint32_t mips, uint32_t arrayCount,
                                        bool rgb96Usable);
    void RetireStaging(StagingRecord* record);
    void ReleaseStaging(StagingRecord* record);
    // The frame-begin half of the staging pass (copies of the records there now, for the parity
    // of the frame being recorded) and the mid-frame half (copies of records made since; closes
    // the staging lists, which the next SubmitBeginFrame executes).
    void BeginStagingPass();
    void FinishStagingPass();
    uint32_t StagingRecordsInUse() const;
    // From now on the staging rounds run as jobs on `pool`, one copy list per worker (before the
    // first frame; without a pool they run on the calling thread). False without a usable pool.
    bool SetStagingPool(JobWorkerPool* pool);
    // The copy lists the staging pass records into, one per recording worker.
    uint32_t StagingListCount() const;
    host::gpu::CommandList* StagingList(uint32_t worker = 0) const;
    static constexpr uint32_t kStagingRecords = 8192;

    // The two halves of the frame's submission (before and after the device's own lists).
    void SubmitBeginFrame();
    void SubmitEndFrame();
    // Appends the manager's lines (frame count and fence values) to a diagnostic report.
    void DumpState(ReportText& report) const;

    // Adds a transition to batch `batch` of `slot` (slot lock held by the caller); every 64th
    // pending barrier of a batch first flushes the 64 before it into the batch's list.
    void AddBarrier(uint32_t slot, uint32_t batch, host::gpu::Resource* resource, uint32_t after, uint32_t before,
                    uint32_t subresource);

    bool IsInitialized() const { return m_initialized; }
    uint64_t FrameCount() const { return m_frameCount; }
    uint32_t PageCount() const;
    // Whether page `index` holds its GPU resource now, and its size.
    bool PageIsLive(uint32_t index) const;
    uint32_t PageSize(uint32_t index) const;
    host::gpu::Resource* PageResource(uint32_t index) const;
    host::gpu::Fence* GetFence(uint32_t kind) const { return m_fences[kind]; }
    host::gpu::Fence* GetDiscardFrameFence() const { return m_discardFrameFence; }
    host::gpu::Fence* GetUploadVirtualResourceFence() const { return m_uploadVirtualResourceFence; }
    // The list of `kind` that `slot` records into now.
    host::gpu::CommandList* RecordingList(uint32_t slot, uint32_t kind) const
    {
        return m_lists[m_recordingParity][slot][kind];
    }
    uint32_t BarrierCount(uint32_t slot, uint32_t batch) const { return m_barrierCounts[slot][batch]; }
    // The frame-start copy list render worker 0 runs, and the flag it sets once it has.
    host::gpu::CommandList* FrameStartList() const { return m_frameStartList; }
    void MarkFrameStartUploaded() { m_frameStartUploaded = 1; }

private:
    struct Page;
    struct Staging;
    bool InitializeStaging();
    bool AddStagingWorker();
    void DispatchStagingRound();
    void WaitForStagingJobs();
    void ShutdownStaging();
    StagingRecord* CreateStaging(host::gpu::Resource* const copies[2], uint64_t halfBytes);
    void RunStagingRound(uint32_t worker);
    void StageWord(uint32_t word, host::gpu::CommandList* list);
    void FreeStagingRecord(StagingRecord& record);
    // The staging lists closed at the mid-frame step go to the copy queue (once).
    void ExecuteStagingLists();
    uint64_t AllocateLocked(uint64_t size, uint32_t alignment);
    bool CreatePage(uint32_t index, uint32_t size);
    void ReleasePage(Page& page);
    void DropReferenceLocked(Page& page);
    // Under the main lock: the handle's page, with the handle's reference dropped.
    Page* TakeHandle(uint64_t handle, uint32_t* offset);
    // TakeHandle, then the handle's `size` bytes from the cached copy into the mapped page; null
    // without a page or a destination.
    Page* StageHandle(uint64_t handle, host::gpu::Resource* destination, uint32_t size, uint32_t* offset);
    uint32_t NextSlot();
    void FlushBarriers(uint32_t parity, uint32_t slot, uint32_t batch);
    void CloseLists(uint32_t parity);
    void ResetLists(uint64_t frame);
    void RetirePages();
    void WaitForFence(host::gpu::Fence* fence, uint64_t value);
    void Report(int32_t hresult) const;
    bool Check(int32_t hresult) const;

    UploadManagerContext m_context;
    bool m_initialized = false;
    mutable std::mutex m_mainLock;
    std::mutex m_slotLocks[kSlotCount];
    host::gpu::CommandAllocator* m_allocators[3][kSlotCount][kListKinds] = {};
    host::gpu::CommandList* m_lists[2][kSlotCount][kListKinds] = {};
    host::gpu::Fence* m_fences[kListKinds] = {};
    host::gpu::Fence* m_discardFrameFence = nullptr;
    host::gpu::CommandAllocator* m_frameStartAllocators[3] = {};
    host::gpu::CommandList* m_frameStartList = nullptr;
    host::gpu::Fence* m_uploadVirtualResourceFence = nullptr;
    std::unique_ptr<host::Event> m_fenceEvent;
    host::gpu::ResourceBarrier m_barriers[kSlotCount][kBarrierBatches][kBarriersPerFlush];
    uint32_t m_barrierCounts[kSlotCount][kBarrierBatches] = {};
    uint64_t m_frameCount = 3;
    uint32_t m_pageOffset = 0;
    uint32_t m_pageSize = 0;
    uint32_t m_pageIndex = 0;
    uint8_t m_recordingParity = 0;
    uint8_t m_executingParity = 1;
    uint8_t m_frameStartUploaded = 0;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::atomic<uint32_t> m_slotCounter{0};
    std::unique_ptr<Staging> m_staging;
    // CPU copies of destroyed pages, kept for the next pages of their size (at most kSpareShadows).
    static constexpr uint32_t kSpareShadows = 4;
    std::vector<std::pair<uint8_t*, uint32_t>> m_spareShadows;
};
