#include "gameplay/CombatFollowSystem.h"

CombatFollowSystem* g_combatFollowSystem = nullptr;

CombatFollowSystem::~CombatFollowSystem()
{
    if (g_combatFollowSystem == this) {
        g_combatFollowSystem = nullptr;
    }
}
