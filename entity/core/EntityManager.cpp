#include "entity/core/EntityManager.h"

EntityManager* g_entityManager = nullptr;

EntityManager::~EntityManager()
{
    g_entityManager = nullptr;
}
