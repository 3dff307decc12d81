#include "world/MapResourceSystem.h"

MapResourceSystem* g_mapResourceSystem = nullptr;

MapResourceSystem::~MapResourceSystem()
{
    g_mapResourceSystem = nullptr;
}
