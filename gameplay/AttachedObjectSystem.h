#pragma once
// AttachedObjectSystem: objects that follow an entity locator. One instance, created by the world-
// system builder and reached through g_attachedObjectSystem from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AttachedObjectSystem : public WorldObject<AttachedObjectSystem> {
public:
    AttachedObjectSystem() = default;
    ~AttachedObjectSystem() override;
};

extern AttachedObjectSystem* g_attachedObjectSystem;
