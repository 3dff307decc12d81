#include "entity/components/CharacterAbilityComponent.h"

#include "data/tables/DataRow.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/Entity.h"

void CharacterAbilityComponent::Listener::OnActionNotified(uint32_t kind, const DataRow* actionRow)
{
    uint32_t actionId = 0;
    if (actionRow != nullptr) {
        (void)actionRow->GetKey(&actionId);
    }
    m_owner->m_set.OnAttachmentEvent(kind, actionId, 0);
}

void CharacterAbilityComponent::Attach(uint32_t groupId, Entity& entity)
{
    m_set.Build(groupId);
    m_set.Bind(entity.GetId());
    // Only the real class has the listener list (an entity manager without the character model
    // subsystem makes a stand-in of type 31).
    m_combat = dynamic_cast<CharacterCombatComponent*>(entity.GetComponent(g_componentTypeIndex<CharacterCombatComponent>));
    if (m_combat != nullptr && !m_combat->AddListener(&m_listener)) {
        m_combat = nullptr;
    }
}

void CharacterAbilityComponent::Shutdown(Entity* entity)
{
    (void)entity;
    if (m_combat != nullptr) {
        m_combat->RemoveListener(&m_listener);
        m_combat = nullptr;
    }
    m_set.Shutdown();
}
