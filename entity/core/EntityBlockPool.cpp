#include "entity/core/EntityBlockPool.h"

#include <new>

#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryManager.h"

namespace {

constexpr std::align_val_t kRegionAlignment{64};

}  // namespace

bool EntityBlockPool::Initialize(uint64_t blockSize, uint32_t count, uint32_t growthBlocks, Allocator* pageSource)
{
    Terminate();
    if (blockSize == 0 || count == 0) {
        return false;
    }
    m_blockSize = (blockSize + 15) & ~uint64_t(15);
    m_count = count;
    m_region = ::operator new(static_cast<size_t>(m_blockSize * count), kRegionAlignment, std::nothrow);
    if (m_region == nullptr) {
        return false;
    }
    MemoryManager* memory = GetMemoryManager();
    Allocator* backing = memory != nullptr ? memory->GetSmallSharedAllocator() : nullptr;
    if (pageSource == nullptr && growthBlocks != 0 && memory != nullptr) {
        pageSource = memory->GetDefaultSharedAllocator();
    }
    if (backing == nullptr) {
        m_fallbackBacking = new (std::nothrow) MallocAllocator();
        if (m_fallbackBacking == nullptr || m_fallbackBacking->Initialize(nullptr, kLockOwned, nullptr, nullptr) < 0) {
            Terminate();
            return false;
        }
        backing = m_fallbackBacking;
    }
    if (pageSource == nullptr && growthBlocks != 0) {
        pageSource = backing;  // the malloc-backed fallback serves the overflow regions too
    }
    if (m_blocks.Initialize(growthBlocks != 0 ? pageSource : nullptr, kLockOwned, nullptr, backing) < 0) {
        Terminate();
        return false;
    }
    m_ready = true;
    if (m_blocks.Configure(m_blockSize * count, m_blockSize, m_region, m_blockSize * growthBlocks) < 0) {
        Terminate();
        return false;
    }
    return true;
}

void EntityBlockPool::Terminate()
{
    if (m_ready) {
        m_blocks.Terminate();
        m_ready = false;
    }
    if (m_fallbackBacking != nullptr) {
        m_fallbackBacking->Release();  // the creator's reference: destroys it
        m_fallbackBacking = nullptr;
    }
    if (m_region != nullptr) {
        ::operator delete(m_region, kRegionAlignment);
        m_region = nullptr;
    }
    m_count = 0;
}

void* EntityBlockPool::Allocate()
{
    return m_ready ? m_blocks.Allocate(m_blockSize, 16, nullptr) : nullptr;
}

void EntityBlockPool::Free(void* block)
{
    if (m_ready && block != nullptr) {
        m_blocks.Free(block, m_blockSize);
    }
}
