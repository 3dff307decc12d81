#include "ai/AiCombatComponent.h"

#include "platform/core/DeltaTimer.h"

TORVALE_DEFINE_RUNTIME_TYPE(AiCombatComponent, Component);

void AiCombatComponent::PreUpdate(const DeltaTimer& timer)
{
    preUpdateSeconds = timer.DeltaSeconds();
}

void AiCombatComponent::MainUpdate(const DeltaTimer& timer)
{
    mainUpdateSeconds = timer.DeltaSeconds();
}

void AiCombatComponent::SerialUpdate(const DeltaTimer& timer)
{
    serialUpdateSeconds = timer.DeltaSeconds();
}

void AiCombatComponent::OnActivation()
{
    ++activations;
}

bool AiCombatComponent::QueueEvent(uint32_t eventId)
{
    if (m_queuedCount == kMaxQueuedEvents) {
        return false;
    }
    m_queued[m_queuedCount++] = eventId;
    return true;
}

void AiCombatComponent::OnModeChanged(uint32_t oldModeRow, uint32_t newModeRow)
{
    (void)oldModeRow;
    m_modeRow = newModeRow;
}
