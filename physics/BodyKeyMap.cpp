#include "physics/BodyKeyMap.h"

#include "platform/memory/AllocationCalls.h"

#include <cstring>

BodyKeyMap::~BodyKeyMap()
{
    if (m_entries != nullptr)
        FreeMemory(m_entries, sizeof(BodyEntry) * static_cast<uint64_t>(m_capacity), m_allocator);
    if (m_slots != nullptr)
        FreeMemory(m_slots, sizeof(Slot) * static_cast<uint64_t>(m_slotCount), m_allocator);
}

uint32_t BodyKeyMap::HashOf(BodyKey key)
{
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The slot holding the key, or -1.
int32_t BodyKeyMap::SlotOf(BodyKey key) const
{
    if (m_slotCount == 0)
        return -1;
    const uint32_t hash = HashOf(key);
    const uint32_t mask = m_slotCount - 1;
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.index < 0)
            return -1;
        if (s.hash == hash && m_entries[s.index].key == key)
            return static_cast<int32_t>(i);
    }
}

int32_t BodyKeyMap::IndexOf(BodyKey key) const
{
    const int32_t slot = SlotOf(key);
    return slot < 0 ? -1 : m_slots[slot].index;
}

void BodyKeyMap::Reindex()
{
    for (uint32_t i = 0; i < m_slotCount; ++i)
        m_slots[i] = Slot{0, -1};
    const uint32_t mask = m_slotCount - 1;
    for (int32_t e = 0; e < m_count; ++e) {
        const uint32_t hash = HashOf(m_entries[e].key);
        uint32_t i = hash & mask;
        while (m_slots[i].index >= 0)
            i = (i + 1) & mask;
        m_slots[i] = Slot{hash, e};
    }
}

bool BodyKeyMap::GrowSlots()
{
    const uint32_t count = m_slotCount == 0 ? 16 : m_slotCount * 2;
    auto* slots = static_cast<Slot*>(AllocateMemory(sizeof(Slot) * static_cast<uint64_t>(count), m_allocator, 8));
    if (slots == nullptr)
        return false;
    if (m_slots != nullptr)
        FreeMemory(m_slots, sizeof(Slot) * static_cast<uint64_t>(m_slotCount), m_allocator);
    m_slots = slots;
    m_slotCount = count;
    Reindex();
    return true;
}

bool BodyKeyMap::GrowEntries()
{
    const int32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
    auto* entries = static_cast<BodyEntry*>(AllocateMemory(sizeof(BodyEntry) * static_cast<uint64_t>(capacity), m_allocator, 8));
    if (entries == nullptr)
        return false;
    if (m_entries != nullptr) {
        std::memcpy(static_cast<void*>(entries), m_entries, sizeof(BodyEntry) * static_cast<uint64_t>(m_count));
        FreeMemory(m_entries, sizeof(BodyEntry) * static_cast<uint64_t>(m_capacity), m_allocator);
    }
    m_entries = entries;
    m_capacity = capacity;
    return true;
}

bool BodyKeyMap::Insert(const BodyEntry& entry)
{
    if (IndexOf(entry.key) >= 0)
        return false;
    if (m_count == m_capacity && !GrowEntries())
        return false;
    if (3u * static_cast<uint32_t>(m_count + 1) > 2u * m_slotCount && !GrowSlots())
        return false;
    m_entries[m_count] = entry;
    const uint32_t hash = HashOf(entry.key);
    const uint32_t mask = m_slotCount - 1;
    uint32_t i = hash & mask;
    while (m_slots[i].index >= 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, m_count};
    ++m_count;
    return true;
}

bool BodyKeyMap::Remove(BodyKey key)
{
    const int32_t slot = SlotOf(key);
    if (slot < 0)
        return false;
    const int32_t index = m_slots[slot].index;
    const int32_t last = m_count - 1;
    if (index != last) {
        // The last entry takes the freed place; its slot follows it.
        const int32_t lastSlot = SlotOf(m_entries[last].key);
        m_entries[index] = m_entries[last];
        m_slots[lastSlot].index = index;
    }
    --m_count;
    // Backward-shift deletion keeps every probe chain unbroken.
    const uint32_t mask = m_slotCount - 1;
    uint32_t hole = static_cast<uint32_t>(slot);
    m_slots[hole].index = -1;
    for (uint32_t i = (hole + 1) & mask; m_slots[i].index >= 0; i = (i + 1) & mask) {
        const uint32_t home = m_slots[i].hash & mask;
        const bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (movable) {
            m_slots[hole] = m_slots[i];
            m_slots[i].index = -1;
            hole = i;
        }
    }
    return true;
}
