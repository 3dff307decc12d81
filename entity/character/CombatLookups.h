#pragma once
// Small lookups the combat component's parts share: a live entity by id, the player's
// controlled character and an entity's model row. Main thread.
#include <cstdint>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/PlayerController.h"

struct DataRow;

namespace combat_lookups {

// The entity of that id while it lives; null for 0 or without the entity manager.
inline Entity* FindLiveEntity(uint32_t id)
{
    return id != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(id) : nullptr;
}

// The entity id of the character the player controls (0: none).
inline uint32_t ControlledEntityId()
{
    return g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
}

// The row of the entity's character model (data table 503, kept by its ModelComponent); null
// without an entity, a model component or a set-up model.
const DataRow* ModelRowOf(const Entity* entity);

}  // namespace combat_lookups
