#include "ai/AiGroupRegistry.h"

#include <algorithm>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/PlayerController.h"

AiGroupRegistry* g_aiGroupRegistry = nullptr;

AiGroupRegistry::~AiGroupRegistry()
{
    g_aiGroupRegistry = nullptr;
}

void AiGroup::AddMember(uint32_t entityId)
{
    if (entityId != 0 && !HasMember(entityId)) {
        m_members.push_back(entityId);
    }
}

void AiGroup::RemoveMember(uint32_t entityId)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), entityId), m_members.end());
}

bool AiGroup::HasMember(uint32_t entityId) const
{
    return std::find(m_members.begin(), m_members.end(), entityId) != m_members.end();
}

void AiGroup::EngageAll()
{
    engaged = 1;
    const uint32_t player = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    // A member's battle entry may engage further groups; the list is copied first.
    const std::vector<uint32_t> members = m_members;
    for (uint32_t id : members) {
        Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(id) : nullptr;
        auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
        if (combat == nullptr || combat->IsDefeated() || combat->IsArmed()) {
            continue;
        }
        combat->SetBattleMode(id == player || combat->engageImmediately != 0 ? 3 : 2);
    }
}

AiGroup* AiGroupRegistry::CreateGroup(uint32_t id)
{
    if (AiGroup* group = FindGroup(id)) {
        return group;
    }
    if (m_groups.size() >= kMaxGroups) {
        return nullptr;
    }
    m_groups.push_back(std::make_unique<AiGroup>(id));
    return m_groups.back().get();
}

AiGroup* AiGroupRegistry::FindGroup(uint32_t id) const
{
    for (const auto& group : m_groups) {
        if (group->GetId() == id) {
            return group.get();
        }
    }
    return nullptr;
}

AiGroup* AiGroupRegistry::FindGroupOfMember(uint32_t entityId) const
{
    for (const auto& group : m_groups) {
        if (group->HasMember(entityId)) {
            return group.get();
        }
    }
    return nullptr;
}
