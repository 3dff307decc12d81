#include "gameplay/StatusEffectBlock.h"

#include "game/services/ServiceRows.h"

bool StatusEffectBlock::Apply(uint32_t statusId, float value, float duration, uint32_t flags, uint32_t kind, const DataRow* row)
{
    if (m_entityId == 0) {
        return false;
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].statusId == statusId) {
            m_effects[i] = Effect{statusId, value, duration, flags, kind, 0, 0, row};
            return true;
        }
    }
    if (m_count == kMaxEffects) {
        return false;
    }
    m_effects[m_count++] = Effect{statusId, value, duration, flags, kind, 0, 0, row};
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

void StatusEffectBlock::ResetCountersOfKind(uint32_t kind)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].kind == kind) {
            m_effects[i].counter = 0;
            m_effects[i].flagByte = 0;
        }
    }
}

bool StatusEffectBlock::SetCounter(uint32_t statusId, uint32_t counter, uint8_t flagByte)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_effects[i].statusId == statusId) {
            m_effects[i].counter = counter;
            m_effects[i].flagByte = flagByte;
            return true;
        }
    }
    return false;
}

uint32_t StatusEffectBlock::EndWhereRowByteSet(uint32_t byteOffset)
{
    uint32_t ended = 0;
    for (uint32_t i = 0; i < m_count;) {
        if (m_effects[i].row != nullptr && ServiceRowByte(m_effects[i].row, byteOffset) != 0) {
            m_effects[i] = m_effects[--m_count];
            ++ended;
            continue;
        }
        ++i;
    }
    return ended;
}
