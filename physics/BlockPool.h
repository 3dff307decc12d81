#pragma once
// BlockPool: a free list of fixed-size blocks carved from chunks of an allocator. Not locked:
// its owner locks it (ShapeBlockPool, the shape cache tables).
#include <cstddef>
#include <cstdint>

class Allocator;

class BlockPool {
public:
    BlockPool() = default;
    ~BlockPool() { Reset(); }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // False without an allocator, for a zero size or count, or when already set up.
    bool Init(uint32_t blockSize, uint32_t blocksPerChunk, uint32_t alignment, Allocator* allocator);
    // Releases every chunk and clears the settings (blocks still handed out become invalid).
    void Reset();
    // A block whose first word is zero; a new chunk is taken when the free list is empty; null
    // when that fails.
    void* Allocate();
    // Pushes the block back; when no block is in use and the pool gives memory back, releases
    // its chunks.
    void Free(void* block);
    // Frees the chunks (all of them, or all but the last, which then refills the free list).
    // Only while no block is in use.
    void ReleaseChunks(bool all);
    bool Owns(const void* block) const;

    void SetGiveBack(bool giveBack) { m_giveBack = giveBack; }
    uint32_t BlockSize() const { return m_blockSize; }
    uint32_t InUse() const { return m_inUse; }
    uint32_t ChunkCount() const { return m_chunkCount; }
    bool IsSetUp() const { return m_allocator != nullptr; }

private:
    struct Chunk;
    uint64_t ChunkBytes() const;
    void Carve(Chunk* chunk);

    Allocator* m_allocator = nullptr;
    Chunk* m_chunks = nullptr;
    void* m_free = nullptr;
    uint32_t m_blockSize = 0;
    uint32_t m_blocksPerChunk = 0;
    uint32_t m_alignment = 0;
    uint32_t m_inUse = 0;
    uint32_t m_chunkCount = 0;
    bool m_giveBack = false;
};
