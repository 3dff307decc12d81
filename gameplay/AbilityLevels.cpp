#include "gameplay/AbilityLevels.h"

AbilityLevels* g_abilityLevels = nullptr;

AbilityLevels::~AbilityLevels()
{
    g_abilityLevels = nullptr;
}

uint32_t AbilityLevels::GetLevel(uint32_t ability) const
{
    auto it = m_levels.find(ability);
    return it != m_levels.end() ? it->second : 0;
}

uint32_t GetAbilityLevel(const AbilityLevels* levels, uint32_t ability)
{
    return levels != nullptr ? levels->GetLevel(ability) : 0;
}
