#include "physics/AllHitsCollector.h"

#include "physics/PhysicsModule.h"
#include "platform/memory/Allocator.h"

#include <cfloat>
#include <new>

QueryHitArray::QueryHitArray(Allocator* allocator)
    : m_allocator(allocator != nullptr ? allocator : GetPhysicsQueryAllocator())
{
}

QueryHitArray::~QueryHitArray()
{
    if (m_hits != nullptr)
        m_allocator->Free(m_hits, static_cast<uint64_t>(m_capacity) * sizeof(kit::QueryHit));
}

bool QueryHitArray::Reserve(int32_t capacity)
{
    if (capacity <= m_capacity)
        return true;
    if (m_allocator == nullptr)
        return false;
    void* info = nullptr;
    void* memory = m_allocator->Allocate(static_cast<uint64_t>(capacity) * sizeof(kit::QueryHit),
                                         alignof(kit::QueryHit), &info);
    if (memory == nullptr)
        return false;
    auto* hits = static_cast<kit::QueryHit*>(memory);
    for (int32_t i = 0; i < capacity; ++i)
        new (&hits[i]) kit::QueryHit();
    for (int32_t i = 0; i < m_size; ++i)
        hits[i] = m_hits[i];
    if (m_hits != nullptr)
        m_allocator->Free(m_hits, static_cast<uint64_t>(m_capacity) * sizeof(kit::QueryHit));
    m_hits = hits;
    m_capacity = capacity;
    return true;
}

bool QueryHitArray::Append(const kit::QueryHit& hit)
{
    if (m_size == m_capacity && !Reserve(m_capacity < 8 ? 8 : m_capacity * 2))
        return false;
    m_hits[m_size++] = hit;
    return true;
}

void AllHitsCollector::AddHit(const kit::QueryHit& hit)
{
    m_hits.Append(hit);
    m_count = m_hits.Size();
}

void AllHitsCollector::Reset()
{
    kit::HitCollector::Reset();
    m_hits.Clear();
    m_earlyOut = FLT_MAX;
}
