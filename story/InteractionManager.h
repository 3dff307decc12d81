#pragma once
// InteractionManager: interactions on placed objects. One instance, created by the world-system
// builder and reached through g_interactionManager from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class InteractionManager : public WorldObject<InteractionManager> {
public:
    InteractionManager() = default;
    ~InteractionManager() override;
};

extern InteractionManager* g_interactionManager;
