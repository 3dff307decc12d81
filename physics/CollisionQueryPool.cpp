#include "physics/CollisionQueryPool.h"

CollisionQueryPool* g_collisionQueryPool = nullptr;

CollisionQueryPool::~CollisionQueryPool()
{
    g_collisionQueryPool = nullptr;
}
