#pragma once
// BindlessDescriptorTable: 16384 view slots shaders index directly. A slot holds a reference to a
// view; once per rendered frame Update copies every allocated slot's descriptor (the null
// descriptor for a slot without a view) into the table's CPU-only heap, which the render workers
// copy to the start of their shader-visible heaps. Freed slots are released lazily: each update
// handles the pending releases of one in sixteen 64-slot words, so a freed slot keeps being
// copied (shaders of frames in flight still see a valid descriptor) and comes back within 16
// updates. Slot 0 is reserved at start-up for the view of a 2 KiB unordered-access feedback
// buffer; a 32 KiB buffer holds the slot values shaders read: -1, or for a view of a texture
// whose top mip is streamed the index of its streaming record (the update also clamps such a view
// to mip 1 while the top mip may not be sampled). Owned by the GPU device.
// With a job pool the update runs as jobs: a start job and an end job on the pool's worker 0
// (the table's lock is held from one to the other) and one word job per worker claiming 64-slot
// words; WaitForUpdate returns once they are done. AllocateSlot and SetSlot take the table's
// lock; FreeSlot only sets a bit and may be called from any thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "host/gpu/GpuTypes.h"
#include "host/sync/CriticalSection.h"

namespace host::gpu {
class DescriptorHeap;
class Device;
class Resource;
}  // namespace host::gpu

class EventJob;
class GpuView;
class JobWorkerPool;
class UploadBufferManager;

class BindlessDescriptorTable {
public:
    static constexpr uint32_t kSlotCount = 16384;
    static constexpr uint32_t kWordCount = kSlotCount / 64;
    static constexpr uint32_t kReleaseRounds = 16;

    BindlessDescriptorTable();
    ~BindlessDescriptorTable();

    static constexpr uint32_t kSlotTableBytes = kSlotCount * sizeof(int16_t);

    // Creates the table and reserves slot 0. With a native device also its descriptor heap and
    // the null descriptor empty slots show; without one only the slots are kept. With a pool of
    // running workers the updates run as jobs on it.
    bool Initialize(host::gpu::Device* device = nullptr, JobWorkerPool* pool = nullptr);
    // The lowest free slot, cleared; -1 when every slot is taken.
    int32_t AllocateSlot();
    // Puts `view` (one reference taken) in `slot`, releasing the view held before. Ignored for a
    // slot with bit 15 set, outside the table, or a null view.
    void SetSlot(int32_t slot, GpuView* view);
    // Marks `slot` for release; it is released within the next 16 updates.
    void FreeSlot(int32_t slot);
    // Takes this frame's slot-value upload from `uploads` (before Update, by the thread that
    // runs it): the update writes the values into it and its end copies them into the frame
    // parity's slot-value buffer. False when no upload could be had (the values are then not
    // published this frame) or without the slot-value buffer.
    bool BeginSlotTableUpload(UploadBufferManager* uploads);
    // Once per rendered frame: copies the descriptors, publishes the slot values and releases
    // the pending slots of this update's word group. With jobs it returns once they are queued.
    void Update();
    // Returns when the last update is complete (the heap may then be copied). The caller runs no
    // other job of the pool meanwhile: render workers wait here, and a pool job taken up by a
    // render worker (a pass recording, say) would find no command list on that thread.
    void WaitForUpdate();
    bool IsParallel() const { return m_jobs != nullptr; }
    // Releases every view still held and the heap.
    void Shutdown();

    bool IsInitialized() const { return m_initialized; }
    uint64_t Updates() const { return m_updates; }
    int32_t ReservedSlot() const { return m_reservedSlot; }
    bool IsAllocated(uint32_t slot) const;
    GpuView* SlotView(uint32_t slot) const;
    // The value the last update with a slot-value upload published for the slot (-1 before).
    int16_t SlotValue(uint32_t slot) const;
    host::gpu::CpuDescriptorHandle HeapStart() const { return m_heapStart; }
    // Slot 0's unordered-access view of a 2 KiB raw buffer and the shader-resource view of the
    // 32 KiB slot-value buffer; null without the GPU device.
    GpuView* FeedbackView() const { return m_feedbackView; }
    GpuView* SlotTableView() const { return m_tableView; }
    uint32_t Increment() const { return m_increment; }

private:
    struct Jobs;
    // As WaitForUpdate, helping the pool with its jobs meanwhile (shutdown: the pool may be
    // stopping).
    void HelpFinishUpdate();
    // The update's three steps: the start takes the lock and the snapshot, each word job claims
    // words until none is left, the end copies slot 0 and the slot values and leaves the lock.
    void RunStart();
    void RunWords();
    void RunEnd();
    void ProcessWord(uint32_t word);
    // The value of a slot holding `view` (-1, or the streaming record's index), clamping a
    // streamed texture's view on the way.
    static int16_t PublishView(GpuView* view);
    bool CreateJobs(JobWorkerPool* pool);
    void DestroyJobs();
    struct StepCall;
    static std::unique_ptr<EventJob> MakeStepJob(BindlessDescriptorTable* table, uint32_t step);
    void FreeSlotTableUpload();
    void ReleaseSlot(uint32_t slot);
    // The feedback and slot-value buffers and views, when `device` is the GPU device's native
    // device (a table over a bare device has none); false when they cannot be made.
    bool CreateBufferViews(host::gpu::Device* device);
    // The frame parity of the GPU device (0 without one).
    static uint32_t FrameParity();
    // The slot-value buffer's native resource of a frame parity; null without it.
    host::gpu::Resource* SlotTableResource(uint32_t parity) const;

    host::CriticalSection m_lock;
    host::gpu::Device* m_device = nullptr;
    host::gpu::DescriptorHeap* m_heap = nullptr;
    host::gpu::DescriptorHeap* m_nullHeap = nullptr;
    host::gpu::CpuDescriptorHandle m_heapStart;
    uint32_t m_increment = 0;
    int32_t m_reservedSlot = -1;
    uint32_t m_frameCounter = 0;
    uint64_t m_updates = 0;
    bool m_initialized = false;
    uint64_t m_allocated[kWordCount] = {};
    std::atomic<uint64_t> m_release[kWordCount] = {};
    std::unique_ptr<GpuView*[]> m_views;
    std::unique_ptr<int16_t[]> m_values;
    std::unique_ptr<Jobs> m_jobs;
    bool m_jobsOut = false;
    std::atomic<uint32_t> m_claim{0};
    // The update's snapshot, taken by its start.
    uint64_t m_snapshot[kWordCount] = {};
    uint32_t m_snapshotFrame = 0;
    uint32_t m_parity = 0;
    host::gpu::CpuDescriptorHandle m_null;
    UploadBufferManager* m_uploads = nullptr;
    uint64_t m_uploadId = ~uint64_t{0};
    int16_t* m_tableCpu = nullptr;
    GpuView* m_feedbackView = nullptr;
    GpuView* m_tableView = nullptr;
};
