#include "render/environment/FrameMemory.h"

#include "render/core/RenderMemory.h"

#include <algorithm>
#include <cstring>

FrameMemory::FrameMemory()
{
    std::memset(m_indexMap, 0xFF, sizeof(m_indexMap));
}

FrameMemory::~FrameMemory()
{
    Reset();
    RenderMemory::Free(m_block);
}

uint64_t FrameMemory::CapacityFor(uint64_t hint)
{
    const uint64_t clamped = std::clamp(hint, kMinimumCapacity, kMaximumCapacity);
    return (clamped + kCapacityStep - 1) & ~(kCapacityStep - 1);
}

bool FrameMemory::BeginFrame()
{
    const uint64_t capacity = CapacityFor(m_sizeHint);
    m_used.store(0, std::memory_order_relaxed);
    m_overflowBytes.store(0, std::memory_order_relaxed);
    m_overflowCount.store(0, std::memory_order_relaxed);
    m_workArea = nullptr;
    if (m_capacity < capacity || capacity < m_capacity / 2) {
        RenderMemory::Free(m_block);
        m_block = static_cast<uint8_t*>(RenderMemory::Allocate(capacity, 8));
        m_capacity = m_block != nullptr ? capacity : 0;
        if (m_block == nullptr)
            return false;
    }
    std::memset(m_block, 0, kHeaderBytes);
    m_used.store(kHeaderBytes, std::memory_order_relaxed);
    if (m_usedListsLastFrame != 0)
        m_workArea = Allocate(uint64_t{kWorkAreaPerList} * m_usedListsLastFrame);
    return true;
}

void* FrameMemory::Allocate(uint64_t size)
{
    const uint64_t size8 = (size + 7) & ~uint64_t{7};
    if (m_block != nullptr && size8 <= m_capacity) {
        const uint64_t offset = m_used.fetch_add(size8, std::memory_order_relaxed);
        if (offset + size8 <= m_capacity)
            return m_block + offset;
    }
    const uint32_t slot = m_overflowCount.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kMaxOverflowBlocks) {
        m_overflowCount.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = RenderMemory::Allocate(size8 == 0 ? 8 : size8, 8);
    m_overflow[slot] = block;
    if (block != nullptr)
        m_overflowBytes.fetch_add(size8, std::memory_order_relaxed);
    return block;
}

void FrameMemory::Reset()
{
    const uint32_t count = std::min(m_overflowCount.load(std::memory_order_relaxed), kMaxOverflowBlocks);
    for (uint32_t i = 0; i < count; ++i) {
        RenderMemory::Free(m_overflow[i]);
        m_overflow[i] = nullptr;
    }
    const uint64_t used = std::min(m_used.load(std::memory_order_relaxed), m_capacity);
    m_sizeHint = m_overflowBytes.load(std::memory_order_relaxed) + used + kHintReserve;
    m_overflowCount.store(0, std::memory_order_relaxed);
    m_overflowBytes.store(0, std::memory_order_relaxed);
    m_workArea = nullptr;
}

void FrameMemory::BindResetJob()
{
    if (m_resetJob.GetState() != kJobQueued)
        m_resetJob.SetFunction(Callable<void()>::FromMethod<FrameMemory, &FrameMemory::Reset>(this));
}

void FrameMemory::ClearListTable()
{
    for (std::atomic<uint8_t>& used : m_listUsed)
        used.store(0, std::memory_order_relaxed);
    std::memset(m_indexMap, 0xFF, sizeof(m_indexMap));
}

void FrameMemory::MarkListUsed(uint32_t list)
{
    if (list < kMaxLists)
        m_listUsed[list].store(1, std::memory_order_relaxed);
}

void FrameMemory::CompactListTable()
{
    uint32_t next = 0;
    for (uint32_t list = 0; list < kMaxLists; ++list) {
        if (m_listUsed[list].exchange(0, std::memory_order_relaxed) != 0)
            m_indexMap[list] = static_cast<uint8_t>(next++);
    }
    m_usedLists = next;
    m_usedListsLastFrame = next;
}
