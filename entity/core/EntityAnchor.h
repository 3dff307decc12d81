#pragma once
// EntityAnchor: entities re-parented under anchors. One instance, created by the world-system
// builder and reached through g_entityAnchor from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EntityAnchor : public WorldObject<EntityAnchor> {
public:
    EntityAnchor() = default;
    ~EntityAnchor() override;
};

extern EntityAnchor* g_entityAnchor;
