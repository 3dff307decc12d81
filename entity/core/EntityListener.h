#pragma once
// EntityListener: a world system that wants to hear of entities. It hears an entity when its
// category mask has the bit of the entity's origin kind (0 to 9) and its world mask the bit of
// the entity's world (0 to 3); for a failed creation both come from the request. Registered with
// EntityManager::AddEntityListener; calls come on the main thread.
#include <cstdint>

#include "entity/core/ListenerMasks.h"

class Entity;
struct EntityCreateInfo;

class EntityListener {
public:
    virtual ~EntityListener() = default;
    virtual void OnEntityCreated(Entity& entity, const EntityCreateInfo& request) { (void)entity, (void)request; }
    virtual void OnEntityCreationFailed(const EntityCreateInfo& request) { (void)request; }
    virtual void OnBeforeActivation(Entity& entity) { (void)entity; }
    virtual void OnAfterActivation(Entity& entity) { (void)entity; }
    virtual void OnBeforeDestruction(Entity& entity) { (void)entity; }
    virtual void OnAfterDestruction(Entity& entity) { (void)entity; }

    bool Hears(uint32_t category, uint32_t world) const
    {
        return MasksHear(categoryMask, worldMask, category, world);
    }

    uint32_t categoryMask = 1023;
    uint32_t worldMask = 15;
};
