#pragma once
// FrameMemory: the renderer's per-frame linear allocator. Each frame it serves blocks from one
// block sized from the last frames' need, and beyond it from overflow blocks (at most 16384 a
// frame); a reset job between frames frees the overflow blocks and sets the next size hint. It
// also keeps the renderer's table of which command lists recorded this frame. Owned by the
// Renderer; Allocate from any thread, the rest on the main thread or the frame-begin claim.
#include <atomic>
#include <cstdint>

#include "platform/jobs/CallableJobs.h"

class FrameMemory {
public:
    static constexpr uint64_t kMinimumCapacity = 0xE00000;
    static constexpr uint64_t kMaximumCapacity = 0x3000000;
    static constexpr uint64_t kCapacityStep = 0x10000;
    static constexpr uint64_t kHintReserve = 0x80000;
    static constexpr uint32_t kMaxOverflowBlocks = 16384;
    static constexpr uint32_t kHeaderBytes = 256;
    static constexpr uint32_t kWorkAreaPerList = 775488;
    static constexpr uint32_t kMaxLists = 32;

    FrameMemory();
    ~FrameMemory();
    FrameMemory(const FrameMemory&) = delete;
    FrameMemory& operator=(const FrameMemory&) = delete;

    // The capacity a size hint asks for: clamped to the minimum and maximum, rounded up to a step.
    static uint64_t CapacityFor(uint64_t hint);
    // The frame-begin claim: sizes the block for this frame (a new block only when the need grew
    // past the capacity or fell below half of it), clears the counters and the header and takes
    // the per-list work area for the lists used last frame. False when the block could not be
    // had: the frame then runs on overflow blocks alone.
    bool BeginFrame();
    // 8-byte aligned memory valid until the frame's reset; null when the block and the overflow
    // are exhausted. Any thread.
    void* Allocate(uint64_t size);
    // The reset job's body: frees the overflow blocks and sets the next size hint to the overflow
    // bytes plus the smaller of the bytes used and the capacity, plus a reserve.
    void Reset();

    EventJob& ResetJob() { return m_resetJob; }
    // Gives the reset job its body (only when it is not running).
    void BindResetJob();

    uint64_t GetSizeHint() const { return m_sizeHint; }
    void SetSizeHint(uint64_t hint) { m_sizeHint = hint; }
    uint64_t GetCapacity() const { return m_capacity; }
    uint64_t GetUsedBytes() const { return m_used.load(std::memory_order_relaxed); }
    uint64_t GetOverflowBytes() const { return m_overflowBytes.load(std::memory_order_relaxed); }
    uint32_t GetOverflowCount() const { return m_overflowCount.load(std::memory_order_relaxed); }
    void* GetWorkArea() const { return m_workArea; }

    // The command-list index table: which lists recorded this frame.
    bool IsTrackingLists() const { return m_trackLists != 0; }
    void ClearListTable();
    void MarkListUsed(uint32_t list);
    // Gives every used list a compact index (0 to 31 in list order), stores the count and clears
    // the flags.
    void CompactListTable();
    uint32_t GetUsedListCount() const { return m_usedLists; }
    uint8_t GetCompactIndex(uint32_t list) const { return list < kMaxLists ? m_indexMap[list] : 0xFF; }

private:
    uint8_t* m_block = nullptr;
    uint64_t m_capacity = 0;
    uint64_t m_sizeHint = kMinimumCapacity;
    std::atomic<uint64_t> m_used{0};
    std::atomic<uint64_t> m_overflowBytes{0};
    std::atomic<uint32_t> m_overflowCount{0};
    void* m_overflow[kMaxOverflowBlocks] = {};
    void* m_workArea = nullptr;
    uint8_t m_trackLists = 1;
    std::atomic<uint8_t> m_listUsed[kMaxLists] = {};
    uint8_t m_indexMap[128] = {};
    uint32_t m_usedLists = 0;
    uint32_t m_usedListsLastFrame = 0;
    EventJob m_resetJob;
};
