#include "physics/PhysicsCallbackList.h"

#include "platform/memory/AllocationCalls.h"

#include <cstring>

bool PhysicsCallbackList::Init(Allocator* heap)
{
    Release();
    m_records = static_cast<PhysicsCallback*>(AllocateMemory(sizeof(PhysicsCallback) * kInitialCapacity, heap, 16));
    if (m_records == nullptr)
        return false;
    m_heap = heap;
    m_capacity = kInitialCapacity;
    m_size = 0;
    return true;
}

void PhysicsCallbackList::Release()
{
    if (m_records != nullptr)
        FreeMemory(m_records, sizeof(PhysicsCallback) * m_capacity, m_heap);
    m_records = nullptr;
    m_size = m_capacity = 0;
}

bool PhysicsCallbackList::Add(const PhysicsCallback& callback)
{
    if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
        auto* records = static_cast<PhysicsCallback*>(AllocateMemory(sizeof(PhysicsCallback) * capacity, m_heap, 16));
        if (records == nullptr)
            return false;
        if (m_size != 0)
            std::memcpy(static_cast<void*>(records), m_records, sizeof(PhysicsCallback) * m_size);
        if (m_records != nullptr)
            FreeMemory(m_records, sizeof(PhysicsCallback) * m_capacity, m_heap);
        m_records = records;
        m_capacity = capacity;
    }
    m_records[m_size++] = callback;
    return true;
}

void PhysicsCallbackList::Remove(const PhysicsCallback& callback)
{
    for (uint32_t i = 0; i < m_size; ++i) {
        if (m_records[i].userData == callback.userData &&
            std::memcmp(m_records[i].argument, callback.argument, 8) == 0) {
            if (i != m_size - 1)
                m_records[i] = m_records[m_size - 1];
            --m_size;
            return;
        }
    }
}
