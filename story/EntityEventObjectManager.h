#pragma once
// EntityEventObjectManager: the world system of the script runtime that keeps at most one event
// object per entity, each defined by a data table 293 row. Game events ask for an entity's object
// and release it again (the event object holder component does so for data-table characters).
// Least form: the objects are listed with their row and entity; what they run is added by the
// script runtime. One instance, made by the world-system builder and reached through
// g_entityEventObjectManager until its destructor clears it. Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/WorldObject.h"

struct DataRow;

// One entity's event object.
struct EntityEventObject {
    const void* requester = nullptr;
    const DataRow* row = nullptr;
    uint32_t entityId = 0;
};

// What Create is asked for: the asking manager, the object's definition row and the entity.
struct EntityEventObjectRequest {
    const void* requester = nullptr;
    const DataRow* row = nullptr;  // null or empty when the definition row is missing
    uint32_t entityId = 0;
};

class EntityEventObjectManager final : public WorldObject<EntityEventObjectManager> {
public:
    static constexpr uint32_t kDefinitionTable = 293;

    EntityEventObjectManager() = default;
    ~EntityEventObjectManager() override;

    // The entity's new object; null when the entity has one already or the row has no record.
    EntityEventObject* Create(const EntityEventObjectRequest& request);
    // Destroys a listed object; anything else is left alone.
    void Release(EntityEventObject* object);
    // Every object goes (the world is left).
    void Shutdown() override { m_objects.clear(); }

    // The entity's object, or null.
    EntityEventObject* Find(uint32_t entityId) const;
    uint32_t GetObjectCount() const { return static_cast<uint32_t>(m_objects.size()); }

private:
    std::vector<std::unique_ptr<EntityEventObject>> m_objects;
};

extern EntityEventObjectManager* g_entityEventObjectManager;
