#include "world/AmbientSpawnerSystem.h"

AmbientSpawnerSystem* g_ambientSpawnerSystem = nullptr;

AmbientSpawnerSystem::~AmbientSpawnerSystem()
{
    g_ambientSpawnerSystem = nullptr;
}
