#pragma once
// ShapeBlockPool: serves blocks of one size (alignment 16) from a BlockPool under its own
// WordLock. The shape cache tables keep their cached shapes' records in one each. Thread-safe.
#include "physics/BlockPool.h"
#include "physics/WordLock.h"

#include <cstdint>

class Allocator;

class ShapeBlockPool {
public:
    static constexpr uint32_t kDefaultBlockCount = 512;

    ShapeBlockPool() = default;
    ~ShapeBlockPool() { Reset(); }
    ShapeBlockPool(const ShapeBlockPool&) = delete;
    ShapeBlockPool& operator=(const ShapeBlockPool&) = delete;

    // False without a backing allocator or when already set up.
    bool Init(uint32_t blockSize, uint32_t blocksPerChunk, Allocator* backing);
    // Null for a size above the block size or when no memory can be had.
    void* Allocate(uint64_t size);
    void Free(void* block);
    bool Owns(const void* block);
    // Releases every chunk when no block is in use.
    void Trim();
    void Reset();
    uint32_t InUse();
    uint32_t ChunkCount();

private:
    WordLock m_lock;
    BlockPool m_pool;
    Allocator* m_backing = nullptr;
};
