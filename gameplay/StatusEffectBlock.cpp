#include "gameplay/StatusEffectBlock.h"

bool StatusEffectBlock::Apply(uint32_t statusId, float value, float duration, uint32_t flags)
{
    if (m_entityId == 0) {
        return false;
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].statusId == statusId) {
            m_effects[i] = {statusId, value, duration, flags};
            return true;
        }
    }
    if (m_count == kMaxEffects) {
        return false;
    }
    m_effects[m_count++] = {statusId, value, duration, flags};
    return true;
}

bool StatusEffectBlock::Remove(uint32_t statusId)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].statusId == statusId) {
            m_effects[i] = m_effects[--m_count];
            return true;
        }
    }
    return false;
}

void StatusEffectBlock::Step(float seconds)
{
    for (uint32_t i = 0; i < m_count;) {
        Effect& effect = m_effects[i];
        if (effect.duration > 0.0f) {
            effect.duration -= seconds;
            if (effect.duration <= 0.0f) {
                effect = m_effects[--m_count];
                continue;
            }
        }
        ++i;
    }
}

const StatusEffectBlock::Effect* StatusEffectBlock::Find(uint32_t statusId) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].statusId == statusId) {
            return &m_effects[i];
        }
    }
    return nullptr;
}
