#include "world/MapManager.h"

MapManager* g_mapManager = nullptr;

MapManager::~MapManager()
{
    g_mapManager = nullptr;
}
