#pragma once
// EntityBlockPool: a fixed number of equal blocks for the entity records and the components of
// one type: a BlockAllocator over a region of its own, refusing (null) when every block is in
// use. The block bookkeeping comes from the memory manager's small shared heap, or from a
// malloc-backed allocator of the pool's own when no memory manager runs (tests, tools).
// Main thread; the allocator's own lock makes stray calls from other threads safe.
#include <cstdint>

#include "platform/memory/BlockAllocator.h"

class MallocAllocator;

class EntityBlockPool {
public:
    EntityBlockPool() = default;
    ~EntityBlockPool() { Terminate(); }
    EntityBlockPool(const EntityBlockPool&) = delete;
    EntityBlockPool& operator=(const EntityBlockPool&) = delete;

    // Room for `count` blocks of `blockSize` bytes (rounded up to 16); false when memory lacks.
    bool Initialize(uint64_t blockSize, uint32_t count);
    // Frees the region; blocks still handed out are forgotten.
    void Terminate();
    bool IsInitialized() const { return m_region != nullptr; }

    void* Allocate();
    void Free(void* block);

    uint32_t GetCapacity() const { return m_count; }
    uint32_t GetBlocksInUse() const { return m_ready ? m_blocks.GetBlocksInUse() : 0; }

private:
    BlockAllocator m_blocks;
    MallocAllocator* m_fallbackBacking = nullptr;
    void* m_region = nullptr;
    uint64_t m_blockSize = 0;
    uint32_t m_count = 0;
    bool m_ready = false;
};
