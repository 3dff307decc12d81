#include "world/WorldStreamingSystem.h"

WorldStreamingSystem* g_worldStreamingSystem = nullptr;

WorldStreamingSystem::~WorldStreamingSystem()
{
    g_worldStreamingSystem = nullptr;
}
