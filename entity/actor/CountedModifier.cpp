#include "entity/actor/CountedModifier.h"

uint32_t CountedModifier::Stop(bool force)
{
    m_flags |= kFlagStopped | (force ? kFlagForced : 0u);
    return m_flags;
}

void CountedModifier::MarkDone()
{
    m_flags |= kFlagDone;
}

void CountedModifier::OnCount()
{
    ++m_count;
    if (m_count < GetThreshold() || m_owner == nullptr) {
        return;
    }
    const uint32_t index = GetTargetIndex();
    if (index == 0 && (m_owner->GetModifierBlockFlags() & ModifierAccumulatorOwner::kFirstAccumulatorHeld) != 0) {
        return;
    }
    if (float* accumulator = m_owner->GetModifierAccumulator(index)) {
        *accumulator += GetAmount();
    }
}
