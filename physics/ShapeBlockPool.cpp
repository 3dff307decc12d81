#include "physics/ShapeBlockPool.h"

bool ShapeBlockPool::Init(uint32_t blockSize, uint32_t blocksPerChunk, Allocator* backing)
{
    WordLockScope hold(m_lock);
    if (backing == nullptr || m_backing != nullptr)
        return false;
    if (!m_pool.Init(blockSize, blocksPerChunk == 0 ? kDefaultBlockCount : blocksPerChunk, 16, backing))
        return false;
    m_backing = backing;
    return true;
}

void* ShapeBlockPool::Allocate(uint64_t size)
{
    WordLockScope hold(m_lock);
    if (m_backing == nullptr || size > m_pool.BlockSize())
        return nullptr;
    return m_pool.Allocate();
}

void ShapeBlockPool::Free(void* block)
{
    WordLockScope hold(m_lock);
    m_pool.Free(block);
}

bool ShapeBlockPool::Owns(const void* block)
{
    WordLockScope hold(m_lock);
    return m_pool.Owns(block);
}

void ShapeBlockPool::Trim()
{
    WordLockScope hold(m_lock);
    if (m_pool.InUse() == 0)
        m_pool.ReleaseChunks(true);
}

void ShapeBlockPool::Reset()
{
    WordLockScope hold(m_lock);
    m_pool.Reset();
    m_backing = nullptr;
}

uint32_t ShapeBlockPool::InUse()
{
    WordLockScope hold(m_lock);
    return m_pool.InUse();
}

uint32_t ShapeBlockPool::ChunkCount()
{
    WordLockScope hold(m_lock);
    return m_pool.ChunkCount();
}
