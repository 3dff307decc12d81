#include "entity/core/AccessPromptComponent.h"

AccessPromptComponent::~AccessPromptComponent()
{
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if ((m_occupancy >> i) & 1u) {
            m_slots[i].reset();
            m_occupancy = static_cast<uint8_t>(m_occupancy & ~(1u << i));
        }
    }
}

void AccessPromptComponent::SetSlot(uint32_t index, std::unique_ptr<AccessPromptSlot> slot)
{
    if (index >= kSlotCount) {
        return;
    }
    m_slots[index] = std::move(slot);
    if (m_slots[index] != nullptr) {
        m_occupancy = static_cast<uint8_t>(m_occupancy | (1u << index));
    } else {
        m_occupancy = static_cast<uint8_t>(m_occupancy & ~(1u << index));
    }
}

void AccessPromptComponent::CountDown(float seconds)
{
    if (countdown <= 0.0f) {
        return;
    }
    const float left = countdown - seconds;
    countdown = left < 1.1920929e-7f ? 0.0f : left;
}
