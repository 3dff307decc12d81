#include "entity/character/BehaviourModuleComponent.h"

bool BehaviourModuleComponent::PushModule(uint32_t id, uint32_t moduleFlags)
{
    if (m_count == kMaxModules) {
        return false;
    }
    m_ids[m_count] = id;
    m_flags[m_count] = moduleFlags;
    ++m_count;
    return true;
}

bool BehaviourModuleComponent::HasModule(uint32_t id) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_ids[i] == id) {
            return true;
        }
    }
    return false;
}

void BehaviourModuleComponent::OnReturnToIdle(bool instant)
{
    (void)instant;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        if ((m_flags[i] & kDropOnIdle) == 0) {
            m_ids[kept] = m_ids[i];
            m_flags[kept] = m_flags[i];
            ++kept;
        }
    }
    m_count = kept;
}
