#include "gameplay/PlayerAbilitySets.h"

#include "gameplay/PlayerController.h"

AbilitySet* PlayerAbilitySets::FindSet(uint32_t type)
{
    for (uint32_t i = 0; type != 0 && i < m_count; ++i) {
        if (m_sets[i].typeId == type) {
            return &m_sets[i];
        }
    }
    return nullptr;
}

const AbilitySet* PlayerAbilitySets::FindSet(uint32_t type) const
{
    return const_cast<PlayerAbilitySets*>(this)->FindSet(type);
}

AbilitySet* PlayerAbilitySets::AddSet(uint32_t type)
{
    if (AbilitySet* set = FindSet(type)) {
        return set;
    }
    if (type == 0 || m_count == kMaxSets) {
        return nullptr;
    }
    m_sets[m_count] = AbilitySet();
    m_sets[m_count].typeId = type;
    return &m_sets[m_count++];
}

bool PlayerAbilitySets::SelectSet(uint32_t type)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_sets[i].typeId == type) {
            m_current = i;
            return true;
        }
    }
    return false;
}

bool IsAbilitySetUnlocked(uint32_t type)
{
    return g_playerController != nullptr && g_playerController->abilitySets.IsUnlocked(type);
}
