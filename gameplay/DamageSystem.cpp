#include "gameplay/DamageSystem.h"

DamageSystem* g_damageSystem = nullptr;

DamageSystem::~DamageSystem()
{
    g_damageSystem = nullptr;
}
