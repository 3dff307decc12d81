#pragma once
// EntityBlockPool: equal blocks for the entity records and the components of one type: a
// BlockAllocator over a first region of its own. Without a growth count it refuses (null) when
// every block is in use; with one, a full region is followed by overflow regions taken from a
// page source (the memory system's default shared allocator, or the fallback below), sized from
// growth x block size and doubling with their number; null only when none can be had. The block bookkeeping comes from the memory manager's small shared heap, or from a
// malloc-backed allocator of the pool's own when no memory manager runs (tests, tools).
// Main thread; the allocator's own lock makes stray calls from other threads safe.
#include <cstdint>

#include "platform/memory/BlockAllocator.h"

class Allocator;
class MallocAllocator;

class EntityBlockPool {
public:
    EntityBlockPool() = default;
    ~EntityBlockPool() { Terminate(); }
    EntityBlockPool(const EntityBlockPool&) = delete;
    EntityBlockPool& operator=(const EntityBlockPool&) = delete;

    // Room for `count` blocks of `blockSize` bytes (rounded up to 16); false when memory lacks.
    // `growthBlocks` 0 makes a fixed pool; `pageSource` null takes the default source.
    bool Initialize(uint64_t blockSize, uint32_t count, uint32_t growthBlocks = 0, Allocator* pageSource = nullptr);
    // Frees the region; blocks still handed out are forgotten.
    void Terminate();
    bool IsInitialized() const { return m_region != nullptr; }

    void* Allocate();
    void Free(void* block);

    uint32_t GetCapacity() const { return m_count; }
    // Free bytes of the first region (each overflow region answers for itself).
    uint64_t GetFreeBytes() { return m_ready ? m_blocks.GetFreeBytes() : 0; }
    uint32_t GetBlocksInUse() const { return m_ready ? m_blocks.GetBlocksInUse() : 0; }

private:
    BlockAllocator m_blocks;
    MallocAllocator* m_fallbackBacking = nullptr;
    void* m_region = nullptr;
    uint64_t m_blockSize = 0;
    uint32_t m_count = 0;
    bool m_ready = false;
};
