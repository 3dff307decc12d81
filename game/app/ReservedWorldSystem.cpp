#include "game/app/ReservedWorldSystem.h"

ReservedWorldSystem* g_reservedWorldSystem = nullptr;

ReservedWorldSystem::~ReservedWorldSystem()
{
    g_reservedWorldSystem = nullptr;
}
