#pragma once
// CollisionQueryManager: the gameplay collision queries. One instance, created by the world-system
// builder and reached through g_collisionQueryManager from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CollisionQueryManager : public WorldObject<CollisionQueryManager> {
public:
    CollisionQueryManager() = default;
    ~CollisionQueryManager() override;
};

extern CollisionQueryManager* g_collisionQueryManager;
