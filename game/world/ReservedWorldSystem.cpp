#include "game/world/ReservedWorldSystem.h"

ReservedWorldSystem* g_reservedWorldSystem = nullptr;

ReservedWorldSystem::~ReservedWorldSystem()
{
    g_reservedWorldSystem = nullptr;
}
