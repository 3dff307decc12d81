#pragma once
// BindlessDescriptorTable: 16384 view slots shaders index directly. A slot holds a reference to a
// view; once per rendered frame Update copies every allocated slot's descriptor (the null
// descriptor for a slot without a view) into the table's CPU-only heap, which the render workers
// copy to the start of their shader-visible heaps. Freed slots are released lazily: each update
// handles the pending releases of one in sixteen 64-slot words, so a freed slot keeps being
// copied (shaders of frames in flight still see a valid descriptor) and comes back within 16
// updates. Slot 0 is reserved at start-up for the view of a 2 KiB unordered-access feedback
// buffer; a 32 KiB buffer holds the slot values shaders read. Owned by the GPU device.
// AllocateSlot, SetSlot and Update take the table's lock; FreeSlot only sets a bit and may be
// called from any thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "host/gpu/GpuTypes.h"
#include "host/sync/CriticalSection.h"

namespace host::gpu {
class DescriptorHeap;
class Device;
}  // namespace host::gpu

class GpuView;

class BindlessDescriptorTable {
public:
    static constexpr uint32_t kSlotCount = 16384;
    static constexpr uint32_t kWordCount = kSlotCount / 64;
    static constexpr uint32_t kReleaseRounds = 16;

    BindlessDescriptorTable();
    ~BindlessDescriptorTable();

    // Creates the table and reserves slot 0. With a native device also its descriptor heap and
    // the null descriptor empty slots show; without one only the slots are kept.
    bool Initialize(host::gpu::Device* device = nullptr);
    // The lowest free slot, cleared; -1 when every slot is taken.
    int32_t AllocateSlot();
    // Puts `view` (one reference taken) in `slot`, releasing the view held before. Ignored for a
    // slot with bit 15 set, outside the table, or a null view.
    void SetSlot(int32_t slot, GpuView* view);
    // Marks `slot` for release; it is released within the next 16 updates.
    void FreeSlot(int32_t slot);
    // Once per rendered frame: copies the descriptors, publishes the slot values and releases
    // the pending slots of this update's word group.
    void Update();
    // Releases every view still held and the heap.
    void Shutdown();

    bool IsInitialized() const { return m_initialized; }
    uint64_t Updates() const { return m_updates; }
    int32_t ReservedSlot() const { return m_reservedSlot; }
    bool IsAllocated(uint32_t slot) const;
    GpuView* SlotView(uint32_t slot) const;
    // The value published for the slot in the last update: -1 for every slot here (streamed
    // texture records publish their index once they exist).
    int16_t SlotValue(uint32_t slot) const;
    host::gpu::CpuDescriptorHandle HeapStart() const { return m_heapStart; }
    // Slot 0's unordered-access view of a 2 KiB raw buffer and the shader-resource view of the
    // 32 KiB slot-value buffer; null without the GPU device.
    GpuView* FeedbackView() const { return m_feedbackView; }
    GpuView* SlotTableView() const { return m_tableView; }
    uint32_t Increment() const { return m_increment; }

private:
    void ReleaseSlot(uint32_t slot);
    // The feedback and slot-value buffers and views, when `device` is the GPU device's native
    // device (a table over a bare device has none); false when they cannot be made.
    bool CreateBufferViews(host::gpu::Device* device);
    // The frame parity of the GPU device (0 without one).
    static uint32_t FrameParity();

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
    GpuView* m_feedbackView = nullptr;
    GpuView* m_tableView = nullptr;
};
