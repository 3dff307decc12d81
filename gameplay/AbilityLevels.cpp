#include "gameplay/AbilityLevels.h"

AbilityLevels* g_abilityLevels = nullptr;

AbilityLevels::~AbilityLevels()
{
    g_abilityLevels = nullptr;
}
