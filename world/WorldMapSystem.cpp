#include "world/WorldMapSystem.h"

WorldMapSystem* g_worldMapSystem = nullptr;

WorldMapSystem::~WorldMapSystem()
{
    g_worldMapSystem = nullptr;
}
