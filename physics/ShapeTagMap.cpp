#include "physics/ShapeTagMap.h"

#include "physics/PhysicsModule.h"
#include "platform/memory/AllocationCalls.h"

#include <cstring>

namespace {
constexpr uint32_t kMaxTagEntries = 0x3FFFFFFF;
}  // namespace

ShapeTagMap::~ShapeTagMap()
{
    if (!IsInline()) {
        FreeMemory(m_keys, m_capacity, m_heap);
        FreeMemory(m_values, sizeof(CollisionFilterWord) * m_capacity, m_heap);
    }
}

bool ShapeTagMap::Find(uint32_t key, CollisionFilterWord* value) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_keys[i] == key) {
            *value = m_values[i];
            return true;
        }
    }
    return false;
}

bool ShapeTagMap::Grow(uint32_t needed)
{
    uint32_t capacity = m_capacity * 2;
    if (capacity < needed)
        capacity = needed;
    if (capacity > kMaxTagEntries)
        capacity = kMaxTagEntries;
    if (capacity < needed)
        return false;
    Allocator* heap = m_heap != nullptr ? m_heap : GetPhysicsHeap(PhysicsHeap::Kit);
    auto* keys = static_cast<uint8_t*>(AllocateMemory(capacity, heap, 16));
    auto* values = static_cast<CollisionFilterWord*>(AllocateMemory(sizeof(CollisionFilterWord) * capacity, heap, 16));
    if (keys == nullptr || values == nullptr) {
        FreeMemory(keys, capacity, heap);
        FreeMemory(values, sizeof(CollisionFilterWord) * capacity, heap);
        return false;
    }
    std::memcpy(keys, m_keys, m_count);
    std::memcpy(values, m_values, sizeof(CollisionFilterWord) * m_count);
    if (!IsInline()) {
        FreeMemory(m_keys, m_capacity, m_heap);
        FreeMemory(m_values, sizeof(CollisionFilterWord) * m_capacity, m_heap);
    }
    m_heap = heap;
    m_keys = keys;
    m_values = values;
    m_capacity = capacity;
    return true;
}

bool ShapeTagMap::Insert(uint8_t key, CollisionFilterWord value)
{
    CollisionFilterWord present = 0;
    if (Find(key, &present))
        return present == value;
    if (m_count == m_capacity && !Grow(m_count + 1))
        return false;
    m_keys[m_count] = key;
    m_values[m_count] = value;
    ++m_count;
    return true;
}
