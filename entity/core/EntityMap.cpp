#include "entity/core/EntityMap.h"

#include "entity/core/EntityIdHash.h"
#include "host/cpu/CpuPause.h"

EntityMap::EntityMap(uint32_t capacity)
{
    uint32_t slots = 16;
    while (slots < capacity + capacity / 2) {
        slots <<= 1;
    }
    m_slots = std::make_unique<Slot[]>(slots);
    m_mask = slots - 1;
}

uint32_t EntityMap::HomeOf(EntityId id) const
{
    return static_cast<uint32_t>(HashEntityId(id)) & m_mask;
}

Entity* EntityMap::Find(EntityId id) const
{
    if (id == kNoEntity) {
        return nullptr;
    }
    const uint32_t home = HomeOf(id);
    for (;;) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) {
            host::PauseProcessor();
            continue;
        }
        // Slots are read with acquire: a slot written inside a change makes the odd count of
        // that change visible to the second look below, which cannot move above these reads.
        Entity* found = nullptr;
        for (uint32_t i = home, probes = 0; probes <= m_mask; i = (i + 1) & m_mask, ++probes) {
            const EntityId slotId = m_slots[i].id.load(std::memory_order_acquire);
            if (slotId == id) {
                found = m_slots[i].entity.load(std::memory_order_acquire);
                break;
            }
            if (slotId == kNoEntity) {
                break;
            }
        }
        if (m_sequence.load(std::memory_order_relaxed) == before) {
            return found;
        }
    }
}

void EntityMap::BeginChange()
{
    // Slot stores inside the change are release stores, so a reader that sees one of them also
    // sees this odd count.
    m_sequence.store(m_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void EntityMap::EndChange()
{
    m_sequence.store(m_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool EntityMap::Insert(EntityId id, Entity* entity)
{
    if (id == kNoEntity || m_size >= m_mask) {
        return false;
    }
    uint32_t i = HomeOf(id);
    for (;;) {
        const EntityId slotId = m_slots[i].id.load(std::memory_order_relaxed);
        if (slotId == id) {
            return false;
        }
        if (slotId == kNoEntity) {
            break;
        }
        i = (i + 1) & m_mask;
    }
    BeginChange();
    m_slots[i].entity.store(entity, std::memory_order_release);
    m_slots[i].id.store(id, std::memory_order_release);
    EndChange();
    ++m_size;
    return true;
}

bool EntityMap::Erase(EntityId id)
{
    if (id == kNoEntity) {
        return false;
    }
    uint32_t i = HomeOf(id);
    for (;;) {
        const EntityId slotId = m_slots[i].id.load(std::memory_order_relaxed);
        if (slotId == kNoEntity) {
            return false;
        }
        if (slotId == id) {
            break;
        }
        i = (i + 1) & m_mask;
    }
    BeginChange();
    // Backward-shift deletion: later entries of the run that may live at i move up, so that no
    // probe run is broken and no tombstones pile up.
    uint32_t hole = i;
    for (uint32_t j = (hole + 1) & m_mask;; j = (j + 1) & m_mask) {
        const EntityId movingId = m_slots[j].id.load(std::memory_order_relaxed);
        if (movingId == kNoEntity) {
            break;
        }
        const uint32_t home = HomeOf(movingId);
        // The entry at j may fill the hole when its home does not lie cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween) {
            m_slots[hole].entity.store(m_slots[j].entity.load(std::memory_order_relaxed), std::memory_order_release);
            m_slots[hole].id.store(movingId, std::memory_order_release);
            hole = j;
        }
    }
    m_slots[hole].id.store(kNoEntity, std::memory_order_release);
    m_slots[hole].entity.store(nullptr, std::memory_order_release);
    EndChange();
    --m_size;
    return true;
}

void EntityMap::Clear()
{
    BeginChange();
    for (uint32_t i = 0; i <= m_mask; ++i) {
        m_slots[i].id.store(kNoEntity, std::memory_order_release);
        m_slots[i].entity.store(nullptr, std::memory_order_release);
    }
    EndChange();
    m_size = 0;
}
