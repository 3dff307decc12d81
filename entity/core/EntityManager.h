#pragma once
// EntityManager: every entity and every component manager. One instance, created by the world-
// system builder and reached through g_entityManager from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EntityManager : public WorldObject<EntityManager> {
public:
    EntityManager() = default;
    ~EntityManager() override;
};

extern EntityManager* g_entityManager;
