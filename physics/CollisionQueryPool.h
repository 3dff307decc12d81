#pragma once
// CollisionQueryPool: the pool of collision query records and their frame steps. One instance,
// created by the world-system builder and reached through g_collisionQueryPool from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CollisionQueryPool : public WorldObject<CollisionQueryPool> {
public:
    CollisionQueryPool() = default;
    ~CollisionQueryPool() override;
};

extern CollisionQueryPool* g_collisionQueryPool;
