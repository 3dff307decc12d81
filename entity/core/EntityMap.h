#pragma once
// EntityMap: EntityId -> Entity for the entity manager, readable from any thread while the main
// thread changes it. A fixed open-addressing table (linear probing, FNV-1a of the id) sized once
// for the whole record pool, so it never grows or moves under a reader; changes are made by one
// thread (the main thread) inside a sequence count, and a reader that overlapped a change looks
// again. Readers write nothing shared, so lookups from many workers do not contend.
//
// A reader gets an entity that was in the map at some instant during its call; what it does
// with the record afterwards is bounded by the frame order (records are destroyed on the main
// thread in the entity manager's update and immediate destructions only).
#include <atomic>
#include <cstdint>
#include <memory>

#include "entity/core/EntityId.h"

class Entity;

class EntityMap {
public:
    // Room for `capacity` entries at a load of at most 2/3.
    explicit EntityMap(uint32_t capacity);
    EntityMap(const EntityMap&) = delete;
    EntityMap& operator=(const EntityMap&) = delete;

    // Any thread. Null for 0 and unknown ids.
    Entity* Find(EntityId id) const;

    // Main thread. False for id 0, an id already present, or a full table.
    bool Insert(EntityId id, Entity* entity);
    // Main thread. False when absent.
    bool Erase(EntityId id);
    void Clear();

    uint32_t Size() const { return m_size; }
    uint32_t GetSlotCount() const { return m_mask + 1; }
    // Main thread: calls visit(id, entity) for every entry, in table order. The visitor must
    // not change the map.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (uint32_t i = 0; i <= m_mask; ++i) {
            const EntityId id = m_slots[i].id.load(std::memory_order_relaxed);
            if (id != kNoEntity) {
                visit(id, m_slots[i].entity.load(std::memory_order_relaxed));
            }
        }
    }

private:
    struct Slot {
        std::atomic<EntityId> id{kNoEntity};
        std::atomic<Entity*> entity{nullptr};
    };

    uint32_t HomeOf(EntityId id) const;
    void BeginChange();
    void EndChange();

    // Odd while the main thread changes slots; on a line of its own, so that readers keep it
    // shared in their caches between changes.
    alignas(64) std::atomic<uint32_t> m_sequence{0};
    alignas(64) std::unique_ptr<Slot[]> m_slots;
    uint32_t m_mask = 0;
    uint32_t m_size = 0;
};
