#pragma once
// EntityHandleRegistry: the entity handles. One instance, created by the world-system builder and
// reached through g_entityHandleRegistry from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EntityHandleRegistry : public WorldObject<EntityHandleRegistry> {
public:
    EntityHandleRegistry() = default;
    ~EntityHandleRegistry() override;
};

extern EntityHandleRegistry* g_entityHandleRegistry;
