#pragma once
// HeapAllocator: the allocator behind every shared and per-thread heap. A RangeAllocator for
// large requests, plus size classes for small ones: requests up to the class limit are rounded
// up to the granularity and served by one BlockAllocator per class, created on first use, whose
// regions come from a SmallBlockArea carved out of the heap's own range. The area records the
// owning class of every unit, so a free finds its class in constant time. Class allocators that
// become empty are released by a trim after one idle second.
// Thread-safety: the class lock serialises class allocations, frees and trims; the range part
// uses the heap's own lock.
//
// Owner-thread cache: a heap made for one thread (SetOwnerThread) keeps, for each small class, a
// short list of blocks that thread freed (OwnerCache.h). The owner allocates and frees through
// these lists with no lock and no atomic operation, inline in AllocateMemory and FreeMemory; every
// other thread, and the owner once a list is empty or full, goes through the class lock. Cached
// blocks stay in use for their class allocator, so a class (and its expansions) is only emptied
// when the cache gives its blocks back: on the owner's trim, on a trim asked from another thread
// (done by the owner at its next locked call), when the owner gives up the heap at thread exit,
// and at shutdown. The cache needs a power-of-two granularity and a power-of-two class unit, both
// of at least 16 bytes (every heap of the memory manager); other heaps have none.
#include <atomic>

#include "host/sync/SlimReaderWriterLock.h"
#include "platform/memory/BlockAllocator.h"
#include "platform/memory/OwnerCache.h"
#include "platform/memory/RangeAllocator.h"
#include "platform/memory/UnitAllocator.h"

class HeapAllocator : public RangeAllocator {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    HeapAllocator();
    ~HeapAllocator() override = default;

    // Region of regionSize taken from the page source; classUnit 0 means no classes.
    Result Configure(uint32_t descriptorCount, uint64_t regionSize, uint64_t classUnit, uint32_t unitCount,
                     uint64_t granularity, uint64_t classLimit);
    Result ConfigureCommitted(uint32_t descriptorCount, uint64_t regionSize, uint64_t classUnit, uint32_t unitCount,
                              uint64_t granularity, uint64_t classLimit, void* region, uint64_t regionAlignment,
                              uint64_t growthSize, uint64_t commitUnit);

    void Shutdown() override;
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    // Always a range block, whatever its size.
    void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    // Always a range free.
    void FreeIfNotNull(void* pointer, uint64_t size) override;
    void* GetBlockInfo(const void* pointer) override;
    void Trim(bool force, bool reserved) override;

    // The class serving a request, -1 when it goes to the range part.
    int32_t ClassOf(uint64_t size, uint64_t alignment) const
    {
        if (!m_classes)
            return -1;
        if (alignment == 0)
            alignment = 1;
        const bool powerOfTwo = (alignment & (alignment - 1)) == 0;
        const uint64_t c = powerOfTwo ? (size + alignment - 1) & ~(alignment - 1)
                                      : (size + alignment - 1) / alignment * alignment;
        if (c > m_classLimit)
            return -1;
        // Class blocks are aligned to their unit at most: larger alignments go to the range part.
        if (alignment > m_granularity && m_classUnit % alignment != 0)
            return -1;
        if (c == 0)
            return 0;
        return static_cast<int32_t>(m_granularityShift ? (c - 1) >> m_granularityShift : (c - 1) / m_granularity);
    }
    BlockAllocator* GetClassAllocator(uint32_t index) const { return index < m_classCount ? m_classes[index] : nullptr; }
    uint32_t GetClassCount() const { return m_classCount; }
    uint32_t GetEmptyClassCount() const { return m_emptyClasses.load(std::memory_order_relaxed); }
    uint64_t GetGranularity() const { return m_granularity; }
    uint64_t GetClassLimit() const { return m_classLimit; }
    uint64_t GetClassUnit() const { return m_classUnit; }
    // Region size a class of block size b gets.
    uint64_t ClassRegionSize(uint64_t blockSize) const;
    SmallBlockArea& GetSmallBlockArea() { return m_smallArea; }

    // Makes the calling thread the heap's owner, which turns on its block cache.
    void SetOwnerThread();
    // Called by the owner when it stops using the heap (thread exit): the cache goes back to the
    // classes and the heap has no owner any more. Does nothing on other threads.
    void ReleaseOwnerThread();
    bool IsOwnedByCallingThread() const;
    // Blocks held in the owner's cache. Read on the owner thread, or while no thread uses the heap.
    uint32_t GetCachedBlockCount() const;
    // Blocks in use in the range part and the classes, expansions included, less the owner's
    // cached blocks: for leak checks. The heap's own bookkeeping (its small-block area, class
    // objects) counts too, so compare two readings each taken after a forced trim, while no other
    // thread uses the heap.
    uint64_t CountLiveBlocks();

protected:
    Result SetupClasses(uint64_t classUnit, uint32_t unitCount, uint64_t granularity, uint64_t classLimit);

private:
    BlockAllocator* CreateClass(uint32_t index);
    // The owner cache's lists and limits, when the heap's shape allows one.
    void SetupOwnerCache();
    void* AllocateClassBlock(int32_t k, uint64_t alignment, void** info);
    void FreeLocked(void* pointer, uint64_t size);
    void FlushOwnCache();
    // The class free under the class lock (held by the caller); false when no class owns P.
    bool FreeClassBlockLocked(void* pointer, uint64_t size);
    // Owner only, under the class lock: every cached block back to its class.
    void FlushCacheLocked();
    bool InCache(uint64_t blockSize, const void* pointer) const;

    uint64_t m_classUnit = 0;
    uint64_t m_classLimit = 0;
    uint64_t m_granularity = 0;
    uint32_t m_granularityShift = 0;  // log2 of a power-of-two granularity, else 0
    host::SlimReaderWriterLock m_classLock;
    SmallBlockArea m_smallArea;
    BlockAllocator** m_classes = nullptr;
    uint32_t m_classCount = 0;
    std::atomic<uint32_t> m_emptyClasses{0};  // read without the lock by Trim's first look
    int64_t m_lastUse = 0;
    // m_ownerCache (the base's) is set up by SetupOwnerCache; its mark key is used by every
    // class free, cache or not.
};

// RegionHeapAllocator: a heap that takes its whole region from the page manager in 64 MiB units
// and grows by further such units (the device channel's heaps).
class RegionHeapAllocator final : public HeapAllocator {
public:
    static constexpr uint64_t kRegionUnit = 64ull << 20;

    RegionHeapAllocator() = default;
    ~RegionHeapAllocator() override = default;

    Result ConfigureRegion(uint32_t descriptorCount, uint32_t regionUnits, uint32_t tag, uint64_t classUnit,
                           uint32_t unitCount, uint64_t granularity, uint64_t classLimit, uint32_t growthUnits,
                           uint64_t commitUnit);

    void Shutdown() override;
    Allocator* CreateExpansion(uint64_t minimumSize) override;

private:
    uint8_t* m_pageRegion = nullptr;
    uint64_t m_pageRegionSize = 0;
    uint64_t m_heapCommitUnit = 0;
};
