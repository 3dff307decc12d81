#include "gameplay/DamageReceiver.h"

void DamageReceiver::Bind(Entity* entity, CharacterCombatComponent* combat, CharacterComponent* character,
                          CharacterStatusComponent* status, EffectComponent* effect)
{
    m_entity = entity;
    m_combat = combat;
    m_character = character;
    m_status = status;
    m_effect = effect;
}

void DamageReceiver::Clear()
{
    SetPendingReaction(nullptr);
    Bind(nullptr, nullptr, nullptr, nullptr, nullptr);
    m_rowId = 0;
    m_frameHits = 0;
}

void DamageReceiver::SetPendingReaction(PendingReaction* reaction)
{
    if (m_reaction != reaction) {
        delete m_reaction;
    }
    m_reaction = reaction;
}
