#include "physics/CollisionObjectPool.h"

#include <algorithm>
#include <new>

namespace {
constexpr size_t kPoolAlignment = 16;
}

bool CollisionObjectPool::Init(size_t blockSize, uint32_t firstCapacity, uint32_t growth, bool fixedGrowth,
                               uint32_t listReserve)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (blockSize == 0 || firstCapacity == 0 || m_blockSize != 0)
        return false;
    m_blockSize = (blockSize + kPoolAlignment - 1) & ~(kPoolAlignment - 1);
    m_firstCapacity = firstCapacity;
    m_growth = growth == 0 ? firstCapacity : growth;
    m_nextRun = firstCapacity;
    m_fixedGrowth = fixedGrowth;
    m_live.reserve(listReserve);
    return true;
}

bool CollisionObjectPool::AddRun()
{
    const uint32_t blocks = m_nextRun;
    auto* memory = static_cast<unsigned char*>(
        ::operator new(m_blockSize * blocks, std::align_val_t(kPoolAlignment), std::nothrow));
    if (memory == nullptr)
        return false;
    m_runs.push_back(Run{memory, blocks});
    m_free.reserve(m_free.size() + blocks);
    // Handed out from the lowest address up.
    for (uint32_t i = blocks; i > 0; --i)
        m_free.push_back(memory + static_cast<size_t>(i - 1) * m_blockSize);
    if (m_runs.size() == 1)
        m_nextRun = m_growth;
    else if (!m_fixedGrowth)
        m_nextRun = m_nextRun * 2;
    return true;
}

void* CollisionObjectPool::Allocate()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_blockSize == 0 || (m_free.empty() && !AddRun()))
        return nullptr;
    void* block = m_free.back();
    m_free.pop_back();
    m_live.push_back(block);
    return block;
}

bool CollisionObjectPool::Owns(const void* block) const
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::any_of(m_runs.begin(), m_runs.end(), [&](const Run& run) {
        return p >= run.memory && p < run.memory + run.blocks * m_blockSize &&
               (static_cast<size_t>(p - run.memory) % m_blockSize) == 0;
    });
}

void CollisionObjectPool::Free(void* block)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (block == nullptr || !Owns(block))
        return;
    const auto live = std::find(m_live.begin(), m_live.end(), block);
    if (live == m_live.end())
        return;
    m_live.erase(live);
    m_free.push_back(block);
}

void CollisionObjectPool::Release()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const Run& run : m_runs)
        ::operator delete(run.memory, std::align_val_t(kPoolAlignment));
    m_runs.clear();
    m_free.clear();
    m_live.clear();
    m_blockSize = 0;
    m_firstCapacity = 0;
    m_growth = 0;
    m_nextRun = 0;
}

uint32_t CollisionObjectPool::LiveCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<uint32_t>(m_live.size());
}

std::vector<void*> CollisionObjectPool::LiveBlocks() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_live;
}

uint32_t CollisionObjectPool::RunCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<uint32_t>(m_runs.size());
}
