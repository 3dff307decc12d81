#include "gameplay/CombatSupportSystem.h"

CombatSupportSystem* g_combatSupportSystem = nullptr;

CombatSupportSystem::~CombatSupportSystem()
{
    g_combatSupportSystem = nullptr;
}
