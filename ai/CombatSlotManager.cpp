#include "ai/CombatSlotManager.h"

CombatSlotManager* g_combatSlotManager = nullptr;

CombatSlotManager::~CombatSlotManager()
{
    g_combatSlotManager = nullptr;
}
