#include "entity/character/CharacterCombatComponent.h"

#include "gameplay/BattleParameters.h"

bool CharacterCombatComponent::IsDefeated() const
{
    return battleParameters != nullptr && battleParameters->IsDefeated();
}

bool CharacterCombatComponent::AddListener(void* listener)
{
    if (listener == nullptr || m_listenerCount == kMaxListeners) {
        return false;
    }
    m_listeners[m_listenerCount++] = listener;
    return true;
}

void CharacterCombatComponent::NotifyContact(uint32_t otherEntityId)
{
    ++m_contactCount;
    m_lastContactId = otherEntityId;
}
