#pragma once
// HeapPagePool: hands out slots of native heaps page by page. A page is one native heap of 64
// slots, each slot one or two heap entries; an index is page x 64 + slot (28 bits). Pages whose
// slots are all free are released at once and their records reused. Variants supply the heap
// (descriptor or query heaps). Thread-safe: one lock per pool.
#include "host/sync/CriticalSection.h"

#include <cstdint>
#include <vector>

namespace host::gpu {
class DeviceObject;
}

class HeapPagePool {
public:
    static constexpr uint32_t kSlotsPerPage = 64;

    virtual ~HeapPagePool();

    // The page (bits 6-27) and the slot (bits 0-5) of an index.
    static uint32_t PageOf(int32_t index) { return (static_cast<uint32_t>(index) >> 6) & 0x3FFFFF; }
    static uint32_t SlotOf(int32_t index) { return static_cast<uint32_t>(index) & 63; }

    // An index of a free slot of the size (1 or 2); -1 for another size or when no heap can be made.
    int32_t Allocate(uint32_t slotSize);
    // Gives a slot back; negative indices (and slots already free) are ignored.
    void Free(int32_t index);

    uint32_t PageRecordCount();
    uint32_t LivePageCount();
    // The native heap of a page (null for a released page), under the pool's lock.
    host::gpu::DeviceObject* PageHeap(uint32_t page);

protected:
    struct PageRecord {
        host::gpu::DeviceObject* heap = nullptr;
        uintptr_t cpuStart = 0;
        uint64_t freeMask = 0;  // bit set = slot free
        uint8_t slotSize = 0;
    };

    // The variant's heap of slotSize x 64 entries, or null.
    virtual host::gpu::DeviceObject* CreateHeap(uint32_t slotSize) = 0;
    virtual void ReleaseHeap(PageRecord& record);
    virtual void OnPageCreated(uint32_t page, PageRecord& record);
    // Call from the variant's destructor: releases every page's heap.
    void ReleaseAllPages();

    host::CriticalSection m_lock;
    std::vector<PageRecord> m_pages;

private:
    static void SetBit(std::vector<uint64_t>& bits, uint32_t bit) { bits[bit / 64] |= 1ull << (bit % 64); }
    static void ClearBit(std::vector<uint64_t>& bits, uint32_t bit) { bits[bit / 64] &= ~(1ull << (bit % 64)); }
    // A new record or a reusable one; -1 when none can be had.
    int32_t TakeRecord();

    std::vector<uint64_t> m_withFreeSlot[2];  // per slot size 1 and 2: pages with a free slot
    std::vector<uint64_t> m_reusable;         // records whose heap was released
};
