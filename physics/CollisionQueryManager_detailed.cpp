#include "physics/CollisionQueryManager.h"

// The detailed queries find nothing until the manager has a physics world behind it.

int32_t CollisionQueryManager::CastRayDetailed(float, const WorldPosition&, const Vector3&, uint64_t, uint32_t, uint32_t,
                                               CollisionDetailedHit*, int32_t) const
{
    return 0;
}

int32_t CollisionQueryManager::CastFromFrame(float, float, const Vector3&, const WorldPosition&, const Vector3&, uint64_t,
                                             uint32_t, CollisionDetailedHit*, int32_t) const
{
    return 0;
}

int32_t CollisionQueryManager::QueryOverlapsDetailed(const PlacedShape&, uint64_t, CollisionDetailedHit*, int32_t) const
{
    return 0;
}

int32_t CollisionQueryManager::QueryOverlaps(const PlacedShape&, uint64_t, CollisionBody**, int32_t) const
{
    return 0;
}
