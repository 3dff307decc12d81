#include "physics/BlockPool.h"

#include "platform/memory/AllocationCalls.h"

#include <cstring>

// A chunk: this header, padded to the alignment, then the blocks.
struct BlockPool::Chunk {
    Chunk* next;
    uint64_t bytes;
};

namespace {
uint32_t RoundUpTo(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }
}  // namespace

bool BlockPool::Init(uint32_t blockSize, uint32_t blocksPerChunk, uint32_t alignment, Allocator* allocator)
{
    if (allocator == nullptr || m_allocator != nullptr || blockSize == 0 || blocksPerChunk == 0)
        return false;
    m_alignment = alignment < 16 ? 16 : alignment;
    m_blockSize = RoundUpTo(blockSize < sizeof(void*) ? sizeof(void*) : blockSize, m_alignment);
    m_blocksPerChunk = blocksPerChunk;
    m_allocator = allocator;
    return true;
}

uint64_t BlockPool::ChunkBytes() const
{
    return RoundUpTo(sizeof(Chunk), m_alignment) + static_cast<uint64_t>(m_blockSize) * m_blocksPerChunk;
}

void BlockPool::Reset()
{
    ReleaseChunks(true);
    m_allocator = nullptr;
    m_free = nullptr;
    m_blockSize = m_blocksPerChunk = m_alignment = 0;
    m_inUse = 0;
}

void BlockPool::Carve(Chunk* chunk)
{
    auto* first = reinterpret_cast<uint8_t*>(chunk) + RoundUpTo(sizeof(Chunk), m_alignment);
    for (uint32_t i = m_blocksPerChunk; i-- > 0;) {
        void* block = first + static_cast<uint64_t>(i) * m_blockSize;
        *static_cast<void**>(block) = m_free;
        m_free = block;
    }
}

void* BlockPool::Allocate()
{
    if (m_free == nullptr) {
        if (m_allocator == nullptr)
            return nullptr;
        const uint64_t bytes = ChunkBytes();
        auto* chunk = static_cast<Chunk*>(AllocateMemory(bytes, m_allocator, m_alignment));
        if (chunk == nullptr)
            return nullptr;
        chunk->next = m_chunks;
        chunk->bytes = bytes;
        m_chunks = chunk;
        ++m_chunkCount;
        Carve(chunk);
    }
    void* block = m_free;
    m_free = *static_cast<void**>(block);
    *static_cast<void**>(block) = nullptr;
    ++m_inUse;
    return block;
}

void BlockPool::Free(void* block)
{
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_free;
    m_free = block;
    --m_inUse;
    if (m_inUse == 0 && m_giveBack)
        ReleaseChunks(true);
}

void BlockPool::ReleaseChunks(bool all)
{
    if (m_inUse != 0)
        return;
    Chunk* keep = nullptr;
    Chunk* chunk = m_chunks;
    if (!all && chunk != nullptr) {
        // The first chunk of the list stays and refills the free list.
        keep = chunk;
        chunk = chunk->next;
        keep->next = nullptr;
    }
    while (chunk != nullptr) {
        Chunk* next = chunk->next;
        FreeMemory(chunk, chunk->bytes, m_allocator);
        chunk = next;
    }
    m_chunks = keep;
    m_chunkCount = keep != nullptr ? 1 : 0;
    m_free = nullptr;
    if (keep != nullptr)
        Carve(keep);
}

bool BlockPool::Owns(const void* block) const
{
    const auto* p = static_cast<const uint8_t*>(block);
    for (const Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next) {
        const auto* base = reinterpret_cast<const uint8_t*>(chunk);
        if (p >= base && p < base + chunk->bytes)
            return true;
    }
    return false;
}
