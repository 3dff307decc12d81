#include "physics/CollisionQueryManager.h"

CollisionQueryManager* g_collisionQueryManager = nullptr;

CollisionQueryManager::~CollisionQueryManager()
{
    g_collisionQueryManager = nullptr;
}
