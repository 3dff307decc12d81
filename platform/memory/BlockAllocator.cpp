#include "platform/memory/BlockAllocator.h"

#include <new>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"

TORVALE_DEFINE_RUNTIME_TYPE(BlockAllocator, Allocator);

Result BlockAllocator::Configure(uint64_t regionSize, uint64_t blockSize, void* memory, uint64_t growthSize)
{
    if (blockSize == 0 || regionSize / blockSize == 0 || regionSize / blockSize > 0xFFFFFFFFull)
        return kMemoryNoRegion;
    const uint32_t count = static_cast<uint32_t>(regionSize / blockSize);
    const uint64_t used = blockSize * count;
    // The block geometry is known before the region: a small-block area copies it per unit
    // when it hands the region out.
    m_span.Set(nullptr, used, blockSize);
    if (!memory) {
        memory = AllocateMemoryFor(regionSize, m_pageSource, blockSize, this);
        if (!memory) {
            m_span = BlockSpan{};
            return kMemoryNoRegion;
        }
        m_takenRegion = static_cast<uint8_t*>(memory);
        RegisterWithPageSource();
    }
    if (!m_bitmap.Build(count, m_backing, this)) {
        if (m_takenRegion) {
            UnregisterFromPageSource();
            m_pageSource->FreeIfNotNull(m_takenRegion, used);
            m_takenRegion = nullptr;
        }
        m_span = BlockSpan{};
        return -1;
    }
    m_regionBase = static_cast<uint8_t*>(memory);
    m_regionSize = used;
    m_growthSize = growthSize ? growthSize : used;
    m_span.Set(m_regionBase, used, blockSize);
    m_blockCount = count;
    m_blocksInUse = 0;
    return kResultOk;
}

void* BlockAllocator::TakeBlock()
{
    uint32_t index;
    if (!m_bitmap.TakeLowest(&index))
        return nullptr;
    ++m_blocksInUse;
    return m_regionBase + uint64_t(index) * m_span.blockSize;
}

void* BlockAllocator::AllocateBlock(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info)
{
    AllocatorLockScope lock(this);
    if (void* block = TakeBlock())
        return block;
    return AllocateFromExpansions(size, alignment, useFor, owner, info);
}

void* BlockAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    return AllocateBlock(size, alignment, false, nullptr, info);
}

void* BlockAllocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    return AllocateBlock(size, alignment, true, owner, info);
}

bool BlockAllocator::FreeOwnBlock(void* pointer)
{
    uint64_t index = (static_cast<uint8_t*>(pointer) - m_regionBase) / m_span.blockSize;
    // A block that is already free is left alone: a second free must not corrupt the counts.
    if (m_blocksInUse == 0 || index >= m_blockCount || m_bitmap.IsFree(static_cast<uint32_t>(index)))
        return false;
    --m_blocksInUse;
    m_bitmap.MarkFree(static_cast<uint32_t>(index));
    return true;
}

void BlockAllocator::Free(void* pointer, uint64_t size)
{
    if (ForwardFree(pointer, size))
        return;
    FreeIfNotNull(pointer, size);
}

void BlockAllocator::FreeIfNotNull(void* pointer, uint64_t size)
{
    if (!pointer)
        return;
    AllocatorLockScope lock(this);
    if (InOwnRegion(pointer))
        FreeOwnBlock(pointer);
    else
        FreeIntoExpansion(pointer, size, nullptr);
}

void BlockAllocator::FreeInto(void* pointer, uint64_t size, Allocator* expansion)
{
    AllocatorLockScope lock(this);
    if (expansion == this || InOwnRegion(pointer))
        FreeOwnBlock(pointer);
    else
        FreeIntoExpansion(pointer, size, expansion);
}

Allocator* BlockAllocator::CreateExpansion(uint64_t minimumSize)
{
    return CreateSizedExpansion(minimumSize, m_span.blockSize);
}

Result BlockAllocator::ConfigureExpansion(Allocator* expansion, uint64_t regionSize)
{
    return static_cast<BlockAllocator*>(expansion)->Configure(regionSize, m_span.blockSize, nullptr, 0);
}

void BlockAllocator::Shutdown()
{
    if (m_takenRegion) {
        UnregisterFromPageSource();
        m_pageSource->FreeIfNotNull(m_takenRegion, m_regionSize);
        m_takenRegion = nullptr;
    }
    m_bitmap.Release(m_backing);
    m_regionBase = nullptr;
    m_regionSize = 0;
    m_span.base = nullptr;
    m_span.bytes = 0;
    m_blockCount = 0;
    m_blocksInUse = 0;
    Allocator::Shutdown();
}
