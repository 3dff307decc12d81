// The combat component's own attacks: the attacker snapshot they are made with, their creation
// through the hit detection, their list, binding to named bodies and unbinding, and attached
// magic.
#include "entity/character/CharacterCombatComponent.h"

#include "entity/character/CombatLookups.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "game/services/TargetPoint.h"
#include "gameplay/AttackVolume.h"
#include "gameplay/HitDetectionSystem.h"
#include "gameplay/MagicManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/WeaponStats.h"
#include "physics/AttachedCollisionObject.h"

bool CharacterCombatComponent::FillWeaponStats(uint32_t attackerId, WeaponStats& stats)
{
    Entity* entity = combat_lookups::FindLiveEntity(attackerId);
    if (entity == nullptr) {
        return false;
    }
    if (const auto* combat = entity->Get<CharacterCombatComponent>()) {
        stats.attackerGroup = combat->team;
        if (const BattleParameters* parameters = combat->GetBattleParameters()) {
            stats.level = static_cast<uint32_t>(parameters->GetLevel());
            stats.reservedA = 0;
            stats.reservedB = 0;
            stats.reservedC = 0;
        }
    }
    if (attackerId == combat_lookups::ControlledEntityId()) {
        stats.flags |= WeaponStats::kPlayerCharacter;
    }
    return true;
}

void CharacterCombatComponent::GetWeaponStats(WeaponStats* out) const
{
    if (HasFlag(kFlagUseCachedWeaponStats)) {
        *out = m_cachedWeaponStats;
        return;
    }
    const BattleActionController* action = m_state != nullptr ? m_state->battleActionController.get() : nullptr;
    const uint32_t context = action != nullptr && action->GetActiveAction() != nullptr ? action->GetStatContext() : 0;
    const Entity* entity = GetEntity();
    out->Init(entity != nullptr ? entity->GetId() : 0, definitionId, context);
}

AttackVolume* CharacterCombatComponent::CreateAttack(uint32_t attackRowId, uint32_t actionId, const char* locatorName,
                                                     uint32_t bindKind)
{
    if (g_hitDetectionSystem == nullptr) {
        return nullptr;
    }
    WeaponStats stats;
    GetWeaponStats(&stats);
    AttackVolume* attack = g_hitDetectionSystem->CreateAttack(stats, attackRowId, actionId);
    if (attack == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    if (entity != nullptr && entity->GetId() == combat_lookups::ControlledEntityId() && g_playerController->attackFlag8Allowed) {
        attack->data.flags |= AttackData::kStartedAirborne;
    }
    if (locatorName != nullptr) {
        BindAttack(*attack, locatorName, bindKind, 0, 0);
    }
    m_attacks.Append(attack);
    return attack;
}

void CharacterCombatComponent::RemoveAttack(AttackVolume* attack)
{
    if (attack == nullptr || !m_attacks.Contains(attack)) {
        return;
    }
    attack->DetachAllBodies();
    m_attacks.Remove(attack);
}

uint32_t CharacterCombatComponent::BindAttack(AttackVolume& attack, const char* name, uint32_t bindKind, uint32_t tag,
                                              uint32_t bindId)
{
    if (name == nullptr || name[0] == '\0' || bindKind > kBindSecondModelVariant) {
        return 0;
    }
    const AttachedObjectComponent* attached = m_attached;
    if (bindKind != kBindOwnBodies) {
        // The model variants are the character model's two linked model entities.
        const Entity* entity = GetEntity();
        const auto* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
        const Entity* variant = model != nullptr ? combat_lookups::FindLiveEntity(model->GetChildEntityId(bindKind - 1)) : nullptr;
        attached = variant != nullptr ? variant->Get<AttachedObjectComponent>() : nullptr;
    }
    if (attached == nullptr) {
        return 0;
    }
    AttachedCollisionObject* bodies[AttackVolume::kMaxBodies] = {};
    const uint32_t found = attached->FindEntriesByName(name, bodies, AttackVolume::kMaxBodies);
    uint32_t bound = 0;
    for (uint32_t i = 0; i < found && i < AttackVolume::kMaxBodies; ++i) {
        bound += attack.AttachBody(bodies[i], tag, bindId) ? 1 : 0;
    }
    return bound;
}

uint32_t CharacterCombatComponent::CurrentTargetEntityOf(uint32_t attackerId)
{
    const Entity* attacker = combat_lookups::FindLiveEntity(attackerId);
    const auto* combat = attacker != nullptr ? attacker->Get<CharacterCombatComponent>() : nullptr;
    const TargetPoint* target = combat != nullptr ? combat->GetActiveTarget(true) : nullptr;
    return target != nullptr ? target->GetEntity() : 0;
}

uint32_t CharacterCombatComponent::UnbindAttack(AttackVolume& attack, uint32_t bindId)
{
    return attack.DetachBound(bindId);
}

bool CharacterCombatComponent::SpawnAttachedMagic(const MagicSpawnRequest& request)
{
    if (request.magicId == 0 || m_magicDependency == nullptr || g_magicManager == nullptr) {
        return false;
    }
    return g_magicManager->Spawn(request);
}
