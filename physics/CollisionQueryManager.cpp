#include "physics/CollisionQueryManager.h"

CollisionQueryManager* g_collisionQueryManager = nullptr;

CollisionQueryManager::~CollisionQueryManager()
{
    g_collisionQueryManager = nullptr;
}

bool CollisionQueryManager::CastRay(float, const WorldPosition&, const Vector3&, uint64_t, uint32_t, uint32_t,
                                    CollisionHit*) const
{
    return false;
}
