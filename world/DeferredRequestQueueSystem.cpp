#include "world/DeferredRequestQueueSystem.h"

DeferredRequestQueueSystem* g_deferredRequestQueueSystem = nullptr;

DeferredRequestQueueSystem::~DeferredRequestQueueSystem()
{
    g_deferredRequestQueueSystem = nullptr;
}
