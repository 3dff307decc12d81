#include "entity/core/ComponentIdMap.h"

#include <cstring>

#include "entity/core/ComponentStorage.h"
#include "entity/core/EntityIdHash.h"

namespace {

constexpr uint64_t kFirstSlotCount = 8;

uint64_t SlotsFor(uint64_t count)
{
    uint64_t slots = kFirstSlotCount;
    while (slots < count * 2) {
        slots *= 2;
    }
    return slots;
}

}  // namespace

bool ComponentIdMap::Reserve(uint64_t count)
{
    const uint64_t slots = SlotsFor(count);
    return slots <= SlotCount() || Rehash(slots);
}

bool ComponentIdMap::Insert(EntityId id, Component* component)
{
    if ((m_size + 1) * 2 > SlotCount() && !Rehash(SlotsFor(m_size + 1))) {
        return false;
    }
    uint64_t i = Home(id);
    while (m_slots[i].component != nullptr) {
        if (m_slots[i].id == id) {
            return true;
        }
        i = (i + 1) & m_mask;
    }
    m_slots[i] = {component, id};
    ++m_size;
    return true;
}

bool ComponentIdMap::Erase(EntityId id)
{
    if (m_slots == nullptr) {
        return false;
    }
    uint64_t i = Home(id);
    while (m_slots[i].component != nullptr && m_slots[i].id != id) {
        i = (i + 1) & m_mask;
    }
    if (m_slots[i].component == nullptr) {
        return false;
    }
    // Shift back every following entry of the run that the hole would cut off from its home.
    uint64_t hole = i;
    for (uint64_t j = (i + 1) & m_mask; m_slots[j].component != nullptr; j = (j + 1) & m_mask) {
        const uint64_t home = Home(m_slots[j].id);
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = {nullptr, 0};
    --m_size;
    return true;
}

bool ComponentIdMap::Rehash(uint64_t slotCount)
{
    Allocator* from = nullptr;
    auto* slots = static_cast<Slot*>(AllocateComponentStorage(slotCount * sizeof(Slot), &from));
    if (slots == nullptr) {
        return false;
    }
    std::memset(slots, 0, slotCount * sizeof(Slot));
    Slot* old = m_slots;
    const uint64_t oldCount = SlotCount();
    Allocator* oldFrom = m_from;
    m_slots = slots;
    m_mask = slotCount - 1;
    m_from = from;
    for (uint64_t i = 0; i < oldCount; ++i) {
        if (old[i].component != nullptr) {
            uint64_t k = Home(old[i].id);
            while (m_slots[k].component != nullptr) {
                k = (k + 1) & m_mask;
            }
            m_slots[k] = old[i];
        }
    }
    FreeComponentStorage(old, oldCount * sizeof(Slot), oldFrom);
    return true;
}

void ComponentIdMap::FreeSlots()
{
    FreeComponentStorage(m_slots, SlotCount() * sizeof(Slot), m_from);
    m_slots = nullptr;
    m_mask = 0;
    m_size = 0;
    m_from = nullptr;
}
