#include "gpu/heap/HeapPagePool.h"

#include "host/gpu/DeviceObject.h"

namespace {

int32_t LowestBit(uint64_t word)
{
    return word == 0 ? -1 : __builtin_ctzll(word);
}

}  // namespace

HeapPagePool::~HeapPagePool() = default;

void HeapPagePool::ReleaseHeap(PageRecord& record)
{
    if (record.heap != nullptr)
        record.heap->Release();
    record.heap = nullptr;
    record.cpuStart = 0;
}

void HeapPagePool::OnPageCreated(uint32_t, PageRecord&) {}

void HeapPagePool::ReleaseAllPages()
{
    host::CriticalSectionScope lock(m_lock);
    for (PageRecord& record : m_pages)
        if (record.heap != nullptr)
            ReleaseHeap(record);
    m_pages.clear();
    m_withFreeSlot[0].clear();
    m_withFreeSlot[1].clear();
    m_reusable.clear();
}

int32_t HeapPagePool::TakeRecord()
{
    for (size_t word = 0; word < m_reusable.size(); ++word) {
        if (const int32_t bit = LowestBit(m_reusable[word]); bit >= 0) {
            const uint32_t page = static_cast<uint32_t>(word * 64 + bit);
            ClearBit(m_reusable, page);
            return static_cast<int32_t>(page);
        }
    }
    const uint32_t page = static_cast<uint32_t>(m_pages.size());
    if (page >= (1u << 22))
        return -1;
    m_pages.emplace_back();
    // The bit sets grow by one word when the records outgrow them.
    if (m_pages.size() > m_reusable.size() * 64) {
        m_reusable.push_back(0);
        m_withFreeSlot[0].push_back(0);
        m_withFreeSlot[1].push_back(0);
    }
    return static_cast<int32_t>(page);
}

int32_t HeapPagePool::Allocate(uint32_t slotSize)
{
    if (slotSize != 1 && slotSize != 2)
        return -1;
    host::CriticalSectionScope lock(m_lock);
    std::vector<uint64_t>& withFree = m_withFreeSlot[slotSize - 1];
    for (size_t word = 0; word < withFree.size(); ++word) {
        const int32_t bit = LowestBit(withFree[word]);
        if (bit < 0)
            continue;
        const uint32_t page = static_cast<uint32_t>(word * 64 + bit);
        PageRecord& record = m_pages[page];
        const int32_t slot = LowestBit(record.freeMask);
        record.freeMask &= ~(1ull << slot);
        if (record.freeMask == 0)
            ClearBit(withFree, page);
        return static_cast<int32_t>(page * kSlotsPerPage + slot);
    }

    host::gpu::DeviceObject* heap = CreateHeap(slotSize);
    if (heap == nullptr)
        return -1;
    const int32_t taken = TakeRecord();
    if (taken < 0) {
        heap->Release();
        return -1;
    }
    const uint32_t page = static_cast<uint32_t>(taken);
    PageRecord& record = m_pages[page];
    record.heap = heap;
    record.slotSize = static_cast<uint8_t>(slotSize);
    record.freeMask = ~1ull;
    SetBit(m_withFreeSlot[slotSize - 1], page);
    OnPageCreated(page, record);
    return static_cast<int32_t>(page * kSlotsPerPage);
}

void HeapPagePool::Free(int32_t index)
{
    if (index < 0)
        return;
    const uint32_t page = PageOf(index);
    const uint32_t slot = SlotOf(index);
    host::CriticalSectionScope lock(m_lock);
    if (page >= m_pages.size() || m_pages[page].heap == nullptr || (m_pages[page].freeMask & (1ull << slot)) != 0)
        return;
    PageRecord& record = m_pages[page];
    record.freeMask |= 1ull << slot;
    std::vector<uint64_t>& withFree = m_withFreeSlot[record.slotSize - 1];
    if (record.freeMask == ~0ull) {
        ReleaseHeap(record);
        record.freeMask = 0;
        ClearBit(withFree, page);
        SetBit(m_reusable, page);
    } else {
        SetBit(withFree, page);
    }
}

uint32_t HeapPagePool::PageRecordCount()
{
    host::CriticalSectionScope lock(m_lock);
    return static_cast<uint32_t>(m_pages.size());
}

uint32_t HeapPagePool::LivePageCount()
{
    host::CriticalSectionScope lock(m_lock);
    uint32_t count = 0;
    for (const PageRecord& record : m_pages)
        count += record.heap != nullptr ? 1 : 0;
    return count;
}

host::gpu::DeviceObject* HeapPagePool::PageHeap(uint32_t page)
{
    host::CriticalSectionScope lock(m_lock);
    return page < m_pages.size() ? m_pages[page].heap : nullptr;
}
