#pragma once
// ComponentIdMap: EntityId -> component of one manager. Open addressing with linear probing
// over a power-of-two slot table, keyed by the 64-bit FNV-1a hash of the id's four bytes, kept
// at most half full so that a lookup is one hash and a short probe. Reserved for the type's
// capacity at start-up, it never rehashes below that. Removal shifts the following entries back
// (no tombstones). Owned by its manager; readers may look up while nobody inserts or erases.
#include <cstdint>

#include "entity/core/EntityId.h"
#include "entity/core/EntityIdHash.h"

class Allocator;
class Component;

class ComponentIdMap {
public:
    ComponentIdMap() = default;
    ~ComponentIdMap() { FreeSlots(); }
    ComponentIdMap(const ComponentIdMap&) = delete;
    ComponentIdMap& operator=(const ComponentIdMap&) = delete;

    // Room for `count` entries without rehashing; false when memory lacks.
    bool Reserve(uint64_t count);
    Component* Find(EntityId id) const
    {
        if (m_slots == nullptr) {
            return nullptr;
        }
        for (uint64_t i = Home(id);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.component == nullptr) {
                return nullptr;
            }
            if (slot.id == id) {
                return slot.component;
            }
        }
    }
    // False when memory lacks for a rehash; an id already present keeps its first component.
    bool Insert(EntityId id, Component* component);
    // False when absent.
    bool Erase(EntityId id);

    uint64_t Size() const { return m_size; }
    uint64_t SlotCount() const { return m_slots != nullptr ? m_mask + 1 : 0; }
    // Calls visit(id, component) for every entry, in slot order; the visitor must not change
    // the map.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (uint64_t i = 0; m_slots != nullptr && i <= m_mask; ++i) {
            if (m_slots[i].component != nullptr) {
                visit(m_slots[i].id, m_slots[i].component);
            }
        }
    }

private:
    struct Slot {
        Component* component;  // null: empty
        EntityId id;
    };

    uint64_t Home(EntityId id) const { return HashEntityId(id) & m_mask; }
    bool Rehash(uint64_t slotCount);
    void FreeSlots();

    Slot* m_slots = nullptr;
    uint64_t m_mask = 0;
    uint64_t m_size = 0;
    Allocator* m_from = nullptr;
};
