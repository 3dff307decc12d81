#pragma once
// TiledStreamingManager: the tile heap that reserved textures take their memory from, and the
// streaming of their top mips. A reserved texture gets every mip but mip 0 mapped at creation;
// mip 0 is mapped and read from its file only while the renderer wants it (the GPU's feedback bit
// of its record, through a residency predicate the renderer may replace) and given back when it
// has not been wanted for more than three frames.
//
// Owned by the native GPU device: made at start-up after the upload buffer manager, shut down
// before the device is released. Render worker 0 starts each frame's pass (BeginFrameFeedback)
// and waits for it (WaitForPass) before it ends the feedback buffer's mapping; the pass runs on
// the manager's own thread, the file reads as one batch on the device's background job pool.
// One lock serialises the frame start, the pass and the request queue; the record region has a
// lock of its own; the bits of the records change atomically from any thread.
#include "data/storage/StorageReadRequest.h"
#include "platform/core/Result.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/Thread.h"
#include "platform/scene/BitSet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace host::gpu {
class Heap;
class Resource;
struct ClearValue;
struct ResourceDesc;
}  // namespace host::gpu

class GpuResource;
class GpuTextureImpl;
class GpuView;
class NativeGpuDevice;
class Allocator;
class UnitAllocator;
struct StreamedTextureRecord;

class TiledStreamingManager : private Thread {
public:
    static constexpr uint64_t kTileSize = 65536;
    static constexpr uint32_t kRecordCount = 8192;
    static constexpr uint32_t kWordCount = kRecordCount / 64;
    static constexpr uint32_t kRequestCount = 768;
    static constexpr uint32_t kEvictAfterFrames = 3;

    // Residency predicate: (streaming source, usage level 0-2, load pending, top mip bytes) -> keep.
    using ResidencyPredicate = std::function<bool(void* source, uint8_t usage, uint8_t loadPending, uint64_t bytes)>;
    // Builds the read of a record's top mip (normally through QueueRead); negative on failure.
    using ReadRequestCallback = std::function<Result(StreamedTextureRecord* record, void* source)>;

    explicit TiledStreamingManager(NativeGpuDevice* device = nullptr);
    ~TiledStreamingManager() override;
    TiledStreamingManager(const TiledStreamingManager&) = delete;
    TiledStreamingManager& operator=(const TiledStreamingManager&) = delete;

    // The tile heap (whole 64 KiB tiles), the zero tile and texture, the records and the thread.
    // False when any of them cannot be made. Without `ownThread` each frame's pass runs in
    // WaitForPass on the caller's thread (tools and measurements).
    bool Initialize(uint64_t heapSize, bool ownThread = true);
    // Stops the thread (waiting for a running read batch), frees the records still marked for
    // release, then the zero tile, the heap and the request entries. Safe to call twice.
    void Shutdown();
    // The feedback buffer (one bit per record, written by the GPU's end-of-frame pass) and its
    // unordered-access view; made once the device creates GPU objects.
    bool CreateFeedbackView();
    const GpuView* FeedbackView() const { return m_feedbackView; }

    uint64_t HeapSize() const { return uint64_t{m_tileCount} * kTileSize; }
    uint32_t TileCount() const { return m_tileCount; }
    uint32_t UsedTiles() const { return m_usedTiles.load(std::memory_order_acquire); }
    int32_t ZeroTile() const { return m_zeroTile; }
    host::gpu::Heap* TileHeap() const { return m_heap; }
    // First tile of a free run of `count` tiles, or -1.
    int32_t AllocateTiles(uint32_t count);
    // Indices at or past the tile count are ignored.
    void FreeTiles(int32_t first);

    // A record for a texture: state 0, its feedback-controlled bit set. Null when all are in use.
    StreamedTextureRecord* CreateRecord(GpuTextureImpl* texture);
    // The record's release mark: the next pass frees its tiles and the record.
    void MarkRecordReleased(const StreamedTextureRecord* record);
    void SetFeedbackControlled(const StreamedTextureRecord* record, bool on);
    StreamedTextureRecord* Record(uint32_t index);

    // A reserved texture whose mips 1 and up (and packed mips) are mapped into the heap and whose
    // mip 0 shows the zero tile; null when it cannot be made or the heap has no room.
    host::gpu::Resource* CreateReservedTexture(const host::gpu::ResourceDesc& desc,
                                               const host::gpu::ClearValue* clearValue,
                                               StreamedTextureRecord* record);
    // Frees a record's ranges (its top mip bytes count as outstanding again while unmapped).
    void ReleaseRecordTiles(StreamedTextureRecord* record);
    // Maps mip 0's first tile back to the zero tile and frees its range; the bytes given up.
    uint64_t EvictTopMip(StreamedTextureRecord* record);

    // Queues the read of a record's top mip: false with 768 pending or without memory for the
    // path. Called from the read request callback, under the lock the pass holds. The handle,
    // when given, is held until the batch has completed.
    bool QueueRead(GpuResource* texture, const char* path, const StorageReadRequest& request);
    bool QueueRead(StreamedTextureRecord* record, GpuResource* texture, const char* path,
                   const StorageReadRequest& request);
    uint32_t PendingRequests() const { return m_pendingCount; }

    // Frame start (render worker 0): snapshot of the existing records, the feedback mapped,
    // the pass started. `feedback` overrides the mapped feedback bits (kWordCount words).
    void BeginFrameFeedback(const uint64_t* feedback = nullptr);
    // Waits for the frame's pass, then ends the feedback mapping.
    void WaitForPass();
    // One pass on the calling thread (what the streaming thread runs each frame).
    void RunPass();

    void SetResidencyPredicate(ResidencyPredicate predicate) { m_predicate = std::move(predicate); }
    void SetReadRequestCallback(ReadRequestCallback callback) { m_readCallback = std::move(callback); }
    static bool DefaultResidencyPredicate(void* source, uint8_t usage, uint8_t loadPending, uint64_t bytes);

    uint64_t FrameCounter() const { return m_frameCounter; }
    // Bytes of streamed top mips not resident now, and at the last frame start.
    int64_t OutstandingBytes() const { return m_outstandingBytes.load(std::memory_order_acquire); }
    int64_t OutstandingBytesSnapshot() const { return m_outstandingSnapshot; }
    bool IsLoading(const StreamedTextureRecord* record) const;
    // Lets the read batch open files through a hook (tests); null restores the storage system.
    using ReadSubmit = std::function<Result(const char* path, StorageReadRequest* request)>;
    void SetReadSubmit(ReadSubmit submit) { m_readSubmit = std::move(submit); }

private:
    struct ReadEntry {
        GpuResource* texture = nullptr;
        StreamedTextureRecord* record = nullptr;
        std::unique_ptr<char[]> path;
        uint32_t pathCapacity = 0;
        bool failed = false;
        StorageReadRequest request;
    };

    void Run() override;
    void PassWord(uint32_t word, bool readsAllowed);
    // True when the step mapped the top mip (and set the record's loading bit).
    bool RecordStep(StreamedTextureRecord& record, uint64_t frame, bool controlled);
    void ReadBatch();
    void CompleteReads();
    bool ReadJobIdle() const;
    uint64_t MapTopMip(StreamedTextureRecord& record, int32_t range);
    void FreeRecord(StreamedTextureRecord* record);

    NativeGpuDevice* m_device;
    EventJob m_readJob;
    std::mutex m_lock;
    GpuView* m_feedbackView = nullptr;
    const uint64_t* m_mappedFeedback = nullptr;
    GpuResource* m_mappedBuffer = nullptr;
    uint64_t m_freeSnapshot[kWordCount];
    std::atomic<uint64_t> m_releaseBits[kWordCount];
    uint32_t m_passRecordCount = 0;
    uint32_t m_passWordCount = 0;
    host::gpu::Heap* m_heap = nullptr;
    host::gpu::Resource* m_zeroTexture = nullptr;
    std::unique_ptr<ReadEntry[]> m_requests;
    UnitAllocator* m_tileRanges = nullptr;
    Allocator* m_ownBacking = nullptr;
    std::unique_ptr<uint32_t[]> m_tileArray;
    uint32_t m_tileCount = 0;
    uint32_t m_usedTilesMirror = 0;
    std::atomic<uint32_t> m_usedTiles{0};
    int32_t m_zeroTile = -1;
    ReadRequestCallback m_readCallback;
    ResidencyPredicate m_predicate = DefaultResidencyPredicate;
    host::Event m_frameReady{false, false};
    host::Event m_passDone{false, false};
    bool m_threadStarted = false;
    bool m_passStarted = false;
    BitSet m_loadingBits;
    BitSet m_controlledBits;
    uint64_t m_frameCounter = 0;
    std::atomic<int64_t> m_outstandingBytes{0};
    int64_t m_outstandingSnapshot = 0;
    std::mutex m_recordLock;
    std::unique_ptr<unsigned char[]> m_recordRegion;
    uint64_t m_recordFree[kWordCount];
    uint32_t m_pendingCount = 0;
    bool m_readJobStarted = false;
    ReadSubmit m_readSubmit;
};
