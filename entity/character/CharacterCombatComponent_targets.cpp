// The combat component's target slot, target points, threat list and target presentation.
#include "entity/character/CharacterCombatComponent.h"

#include "data/tables/DataRow.h"
#include "entity/character/CharacterAiSide.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/OriginRows.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "platform/core/RefCountedObject.h"
#include "gameplay/CharacterSlotBlock.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StatusEffectBlock.h"

namespace combat_targets {

constexpr uint32_t kSideParty = 1;
constexpr uint32_t kSideHostile = 2;
constexpr uint32_t kThreatCap = 100;
constexpr uint32_t kPlayerThreatCap = 120;
constexpr float kThreatQuietSeconds = 5.0f;
constexpr float kThreatStepSeconds = 1.0f;
constexpr uint32_t kThreatDecay = 5;
constexpr float kSwitchCooldown = 5.0f;
constexpr uint32_t kAiStateDropsThreat = 1;
constexpr uint32_t kLookSlot = 10;
constexpr uint32_t kClearBoth = 2;
// The locator a looked-at character is aimed at, and the model-row byte that forbids it.
constexpr int32_t kHeadLocator = 1201;
constexpr uint32_t kNoLocatorAimByte = 179;
constexpr float kFarthest = 3.4028235e38f;
constexpr float kAttackerSearchReach = 9999.0f;
constexpr uint32_t kStatusTable = 115;

CharacterCombatComponent* CombatOf(uint32_t id)
{
    Entity* entity = combat_lookups::FindLiveEntity(id);
    return entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
}

// The entity a point names: 0 for none or an unset point.
uint32_t EntityOfPoint(const TargetPoint* point)
{
    return point != nullptr && point->GetKind() != TargetPoint::kNone ? point->GetEntity() : 0;
}

}  // namespace combat_targets

namespace ct = combat_targets;

TargetPoint* CharacterCombatComponent::GetTarget(bool requireReady) const
{
    if (HasFlag(kFlagProxy) && GetEntity() != nullptr && g_entityManager != nullptr) {
        if (Entity* owner = g_entityManager->FindEntity(GetEntity()->ownerId)) {
            if (auto* combat = owner->Get<CharacterCombatComponent>(); combat != nullptr && combat != this) {
                return combat->GetTarget(requireReady);
            }
        }
    }
    if (requireReady && m_targetSlot != nullptr && !m_targetSlot->IsUsable()) {
        return nullptr;
    }
    return m_targetSlot;
}

TargetPoint* CharacterCombatComponent::GetActiveTarget(bool requireReady) const
{
    if (HasFlag(kFlagProxy) && GetEntity() != nullptr && g_entityManager != nullptr) {
        if (Entity* owner = g_entityManager->FindEntity(GetEntity()->ownerId)) {
            if (auto* combat = owner->Get<CharacterCombatComponent>(); combat != nullptr && combat != this) {
                return combat->GetActiveTarget(requireReady);
            }
        }
    }
    const BattleActionController* action = m_state != nullptr ? m_state->battleActionController.get() : nullptr;
    if (action != nullptr && action->OverridesTarget()) {
        return action->GetActionTarget();
    }
    return GetTarget(requireReady);
}

void CharacterCombatComponent::SetTarget(TargetPoint* point)
{
    AssignCounted(m_targetSlot, point);
    Entity* entity = GetEntity();
    const uint32_t named = ct::EntityOfPoint(point);
    if (entity == nullptr || named == 0 || g_partySystem == nullptr || !g_partySystem->IsAlly(named)) {
        return;
    }
    CharacterCombatComponent* ally = ct::CombatOf(named);
    if (ally == nullptr || ally == this || ally->HasFlag(kFlagNoAutoTarget)) {
        return;
    }
    const uint32_t allyAim = ct::EntityOfPoint(ally->GetTarget(false));
    if (allyAim != entity->GetId()) {
        if (allyAim != 0) {
            ally->RemoveThreat(allyAim);
        }
        ally->SetTarget(nullptr);
    }
}

void CharacterCombatComponent::TakeTargetFrom(uint32_t entityId)
{
    const CharacterCombatComponent* other = ct::CombatOf(entityId);
    if (other == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < other->m_targetPointCount; ++i) {
        TargetPoint* point = other->m_targetPoints[i];
        if (point->GetKind() != TargetPoint::kNone && point->IsUsable()) {
            SetTarget(point);
            return;
        }
    }
}

bool CharacterCombatComponent::AimAtFirstPoint(uint32_t entityId)
{
    const CharacterCombatComponent* other = ct::CombatOf(entityId);
    if (other == nullptr || other->m_targetPointCount == 0) {
        return false;
    }
    SetTarget(other->m_targetPoints[0]);
    return true;
}

void CharacterCombatComponent::MakeTargetSnapshot()
{
    TargetPoint* target = GetTarget(true);
    if (target == nullptr || target->GetKind() == TargetPoint::kNone || g_targetPointManager == nullptr) {
        return;
    }
    TargetPoint* snapshot = g_targetPointManager->Create();
    if (snapshot == nullptr) {
        return;
    }
    // A fixed point takes a position; a new point has no kind yet.
    snapshot->SetKind(TargetPoint::kFixed);
    snapshot->SetWorldPosition(target->GetPosition());
    snapshot->SetRadius(target->GetRadius());
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (target->GetDirection(&x, &y, &z)) {
        snapshot->SetDirection(Vector3{x, y, z});
    }
    if (m_targetSnapshot != nullptr) {
        m_targetSnapshot->Release();
    }
    m_targetSnapshot = snapshot;  // Create's reference
}

TargetPoint* CharacterCombatComponent::FindNearestTargetPoint(const CharacterCombatComponent& owner, const TargetPoint& from)
{
    TargetPoint* nearest = nullptr;
    float best = ct::kFarthest;
    for (uint32_t i = 0; i < owner.m_targetPointCount; ++i) {
        TargetPoint* point = owner.m_targetPoints[i];
        TargetMeasure measure;
        if (point->GetKind() == TargetPoint::kNone || !point->IsUsable() || !from.MeasureTo(*point, &measure)) {
            continue;
        }
        // The measure has both radii taken off already.
        if (measure.horizontalDistance < best) {
            best = measure.horizontalDistance;
            nearest = point;
        }
    }
    return nearest;
}

bool CharacterCombatComponent::HasUsableTargetPoint() const
{
    for (uint32_t i = 0; i < m_targetPointCount; ++i) {
        if (m_targetPoints[i]->GetKind() != TargetPoint::kNone && m_targetPoints[i]->IsUsable()) {
            return true;
        }
    }
    return false;
}

uint32_t CharacterCombatComponent::FindNearestPlayerAttacker(uint32_t excludedEntityId, bool requireRowFlag)
{
    const uint32_t playerId = combat_lookups::ControlledEntityId();
    Entity* player = combat_lookups::FindLiveEntity(playerId);
    ComponentManager* base =
        g_entityManager != nullptr ? g_entityManager->GetComponentManager(g_componentTypeIndex<CharacterCombatComponent>) : nullptr;
    auto* manager = static_cast<CharacterCombatComponentManager*>(base);
    if (player == nullptr || manager == nullptr) {
        return 0;
    }
    WorldPosition playerPosition;
    player->GetWorldPosition(&playerPosition);
    const Vector3 from = playerPosition.GetAbsolutePosition();
    float best = ct::kAttackerSearchReach;
    uint32_t nearest = 0;
    for (uint32_t i = 0; i < manager->GetComponentCount(); ++i) {
        CharacterCombatComponent* candidate = manager->GetLive(i);
        Entity* entity = candidate->GetEntity();
        if (entity == nullptr || entity->GetId() == excludedEntityId || candidate->IsDefeated() || !candidate->IsArmed() ||
            candidate->team != ct::kSideHostile || candidate->m_ownBodyPoint == nullptr ||
            ct::EntityOfPoint(candidate->GetTarget(true)) != playerId) {
            continue;
        }
        const auto* status = entity->Get<CharacterStatusComponent>();
        if (status == nullptr || (status->characterKind >= 3 && status->characterKind <= 5) || status->characterKind == 8 ||
            RowByte(status->GetDefinitionRow(), 272) == 0 || (requireRowFlag && RowByte(status->GetDefinitionRow(), 292) == 0)) {
            continue;
        }
        const CharacterSide* character = GetCharacterSide(*entity);
        if (character == nullptr || !character->IsOnScreen(*entity)) {
            continue;
        }
        bool hidden = false;
        const StatusEffectBlock& effects = candidate->m_statusEffects;
        for (uint32_t e = 0; e < effects.GetCount() && !hidden; ++e) {
            const StatusEffectBlock::Effect& effect = effects.GetEffect(e);
            hidden = RowByte(effect.row != nullptr ? effect.row : FindTableRow(ct::kStatusTable, effect.statusId), 47) != 0;
        }
        if (hidden) {
            continue;
        }
        WorldPosition position;
        entity->GetWorldPosition(&position);
        const Vector3 at = position.GetAbsolutePosition();
        const float dx = at.x - from.x;
        const float dz = at.z - from.z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            nearest = entity->GetId();
        }
    }
    return nearest;
}

void CharacterCombatComponent::AddThreat(uint32_t entityId, uint32_t amount)
{
    if (entityId == 0) {
        return;
    }
    uint32_t previousMax = 0;
    for (uint64_t i = 0; i < m_threatCount; ++i) {
        previousMax = m_threat[i].value > previousMax ? m_threat[i].value : previousMax;
    }
    const uint32_t current = ct::EntityOfPoint(GetTarget(true));
    uint32_t candidate = 0;
    uint64_t index = 0;
    while (index < m_threatCount && m_threat[index].entityId != entityId) {
        ++index;
    }
    if (index < m_threatCount) {
        const uint32_t cap = entityId == combat_lookups::ControlledEntityId() ? ct::kPlayerThreatCap : ct::kThreatCap;
        const uint64_t sum = uint64_t(m_threat[index].value) + amount;
        m_threat[index].value = sum > cap ? cap : static_cast<uint32_t>(sum);
        m_threat[index].timer = ct::kThreatQuietSeconds;
        candidate = m_threat[index].value;
    } else if (m_threatCount < kMaxThreat) {
        m_threat[m_threatCount++] = ThreatEntry{entityId, amount, ct::kThreatQuietSeconds};
        candidate = amount;
    } else {
        return;
    }
    if (targetSwitchCooldown <= 0.0f && entityId != current && candidate > previousMax && !HasFlag(kFlagNoAutoTarget)) {
        TakeTargetFrom(entityId);
        targetSwitchCooldown = ct::kSwitchCooldown;
    }
}

void CharacterCombatComponent::RemoveThreat(uint32_t entityId)
{
    for (uint64_t i = 0; i < m_threatCount; ++i) {
        if (m_threat[i].entityId == entityId) {
            for (uint64_t j = i + 1; j < m_threatCount; ++j) {
                m_threat[j - 1] = m_threat[j];
            }
            --m_threatCount;
            return;
        }
    }
}

void CharacterCombatComponent::UpdateThreat(float seconds)
{
    targetSwitchCooldown = targetSwitchCooldown - seconds > 0.0f ? targetSwitchCooldown - seconds : 0.0f;
    const CharacterAiSide* ai = GetCharacterAiSide();
    uint64_t i = 0;
    while (i < m_threatCount) {
        ThreatEntry& entry = m_threat[i];
        entry.timer -= seconds;
        if (entry.timer > 0.0f) {
            ++i;
            continue;
        }
        entry.timer += ct::kThreatStepSeconds;
        Entity* attacker = combat_lookups::FindLiveEntity(entry.entityId);
        const CharacterCombatComponent* combat = attacker != nullptr ? attacker->Get<CharacterCombatComponent>() : nullptr;
        const bool gone = combat == nullptr || combat->IsDefeated() ||
                          (team == ct::kSideParty && ai != nullptr && ai->GetCombatState(*attacker) == ct::kAiStateDropsThreat);
        if (gone) {
            for (uint64_t j = i + 1; j < m_threatCount; ++j) {
                m_threat[j - 1] = m_threat[j];
            }
            --m_threatCount;
            continue;
        }
        entry.value = entry.value > ct::kThreatDecay ? entry.value - ct::kThreatDecay : 0;
        ++i;
    }
}

void CharacterCombatComponent::UpdateTargetPresentation()
{
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    CharacterSlotBlock* slots = character != nullptr ? character->GetSlotBlock(*entity) : nullptr;
    if (slots == nullptr) {
        return;
    }
    TargetPoint* target = GetTarget(true);
    if (battleMode == 3 && !character->HasControlModeRow(*entity) && target != nullptr) {
        // A model that allows it is looked at by its head locator: the own fixed point is moved
        // there and stands in for the target.
        TargetPoint* look = target;
        Entity* aimed = combat_lookups::FindLiveEntity(target->GetEntity());
        const DataRow* modelRow = combat_lookups::ModelRowOf(aimed);
        auto* locators = aimed != nullptr ? aimed->Get<LocatorComponent>() : nullptr;
        WorldPosition head;
        if (modelRow != nullptr && RowByte(modelRow, ct::kNoLocatorAimByte) == 0 && locators != nullptr &&
            m_ownFixedPoint != nullptr && locators->GetLocatorWorldPosition(ct::kHeadLocator, &head)) {
            m_ownFixedPoint->SetWorldPosition(head);
            look = m_ownFixedPoint;
        }
        slots->AssignSlot(ct::kLookSlot, look);
        return;
    }
    slots->ClearSlot(ct::kLookSlot, ct::kClearBoth);
}
