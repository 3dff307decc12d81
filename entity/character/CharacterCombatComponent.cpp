#include "entity/character/CharacterCombatComponent.h"

#include "data/resource/Resource.h"
#include "data/tables/DataRow.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/AccessPointComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/loop/FatalError.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "platform/core/RefCountedObject.h"

namespace {

constexpr uint32_t kCharacterOriginKind = 1;
constexpr uint32_t kStateSlotIdle = 1;
// Target-point flags: 4 set while the component is hidden, 5 once defeated, 6 while entity state
// bit 1 is set.
constexpr uint32_t kPointFlagHidden = 4;
constexpr uint32_t kPointFlagDefeated = 5;
constexpr uint32_t kPointFlagStateBit1 = 6;
constexpr uint32_t kHitVolumeFlagStateBit1 = 6;
constexpr uint32_t kReadyShown = 1;
constexpr uint32_t kReadyStateBit1 = 2;
constexpr uint32_t kReadyRowByte156 = 6;
constexpr float kOwnPointRadius = 0.1f;
// Override 1 of the attached objects while in battle state: this many times the row's float at
// byte 40.
constexpr uint32_t kBattleReachOverride = 1;
constexpr float kBattleReachFactor = 5.0f;

template <class T>
void ReleaseCounted(T*& reference)
{
    if (reference != nullptr) {
        reference->Release();
        reference = nullptr;
    }
}


// The entry action that a selector chooses: 0 the creation record's action id, 1 the character
// row's action at byte 208, 2 none at all (both flag bytes set).
EntryAction ChooseEntryAction(int32_t selector, uint32_t requestAction, const DataRow* row)
{
    EntryAction action;
    switch (selector) {
    case 0:
    case 1:
        action.actionRow = selector == 0 ? requestAction : RowWord(row, 208 / 4);
        action.set = 1;
        action.empty = action.actionRow == 0 ? 1 : 0;
        break;
    case 2:
        action.actionRow = 0;
        action.set = 1;
        action.empty = 1;
        break;
    default:
        break;
    }
    return action;
}

}  // namespace

CharacterCombatComponent::~CharacterCombatComponent()
{
    ReleaseCounted(m_targetSnapshot);
    ReleaseCounted(m_targetSlot);
    ReleaseCounted(m_magicDependency);
    m_listenerCount = 0;
    ReleaseTargetPoints();
}

bool CharacterCombatComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    if (entity == nullptr) {
        return false;
    }
    m_damageReceiver.Bind(entity, this, entity->GetCharacterComponent(), entity->Get<CharacterStatusComponent>(),
                          entity->Get<EffectComponent>());
    if (OriginKind(entity->GetOriginId()) != kCharacterOriginKind) {
        return false;
    }
    m_damageReceiver.SetRowId(OriginRowId(entity->GetOriginId()));
    for (uint32_t bit = 0; bit < kReadinessBitCount; ++bit) {
        SetReadinessBit(bit, true);
    }
    SetShown(true);
    flags |= kFlagStateBit1Clear | kFlagRestriction23 | kFlagRestriction22;
    const bool spawnedDefeated = context.request != nullptr && context.request->HasFlag(kCreateSpawnedDefeated);
    flags = spawnedDefeated ? (flags | kFlagSpawnedDefeated) : (flags & ~kFlagSpawnedDefeated);
    m_state = entity->Get<CharacterStateComponent>();
    m_attached = entity->Get<AttachedObjectComponent>();
    return true;
}

void CharacterCombatComponent::Setup(const DataRow* row, bool isProxy, const EntityCreateInfo& request)
{
    team = RowWord(row, 8 / 4);
    rowByte194 = RowByte(row, 194);
    rewardA = RowWord(row, 64 / 4);
    rewardB = RowWord(row, 144 / 4);
    engagementKind = RowByte(row, 180);
    engageRadius = RowFloat(row, 44 / 4);
    engageViewAngle = RowFloat(row, 48 / 4);
    secondEngageRadius = RowFloat(row, 108 / 4);
    rowValue168 = RowFloat(row, 168 / 4);
    rowValue172 = RowFloat(row, 172 / 4);
    uint32_t key = 0;
    definitionId = row != nullptr && row->GetKey(&key) ? key : 0;
    flags = isProxy ? (flags | kFlagProxy) : (flags & ~kFlagProxy);

    // The creation record's manager values carry the two selectors, its manager words the two
    // action ids.
    m_entryActions[kEntryNormal] = ChooseEntryAction(request.managerValues[0], request.managerWords[0], row);
    m_entryActions[kEntryAlternate] = ChooseEntryAction(request.managerValues[1], request.managerWords[1], row);
    engageImmediately = (request.managerWord & kCreateEngageImmediately) != 0 ? 1 : 0;

    Entity* entity = GetEntity();
    m_statusEffects.SetEntityId(entity != nullptr ? entity->GetId() : 0);
    gauge.character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    ClearBattleParameters();
    m_battle = BattleParameters();
    m_battle.BindStatusEffects(&m_statusEffects);
    battleParameters = &m_battle;
    if (definitionId != 0 && entity != nullptr) {
        m_battle.Initialize(definitionId, entity->GetId());
        if (const CharacterSide* character = GetCharacterSide(*entity)) {
            character->PublishBattleParameters(*entity, battleParameters);
        }
    }
    SetReadinessBit(kReadyRowByte156, RowByte(row, 156) != 0);

    ReleaseCounted(m_ownFixedPoint);
    if (g_targetPointManager != nullptr) {
        m_ownFixedPoint = g_targetPointManager->Create();
        if (m_ownFixedPoint != nullptr) {
            m_ownFixedPoint->SetWorldPosition(WorldPosition());
            m_ownFixedPoint->SetKind(TargetPoint::kFixed);
            m_ownFixedPoint->SetRadius(kOwnPointRadius);
        }
    }
}

void CharacterCombatComponent::OnBeforeActivation()
{
    Entity* entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    if (HasFlag(kFlagSpawnedDefeated) && entity->GetCharacterComponent() != nullptr) {
        Defeat(true);
        return;
    }
    if (auto* requests = entity->Get<ActionRequestComponent>()) {
        const bool inAction = (m_state != nullptr && m_state->CurrentStateHasBattleAction()) ||
                              requests->GetHeldRequest() != nullptr;
        battlePoseWanted = inAction ? 1 : 0;
    }
}

void CharacterCombatComponent::Shutdown(Entity* entity)
{
    if (battleParameters != nullptr) {
        battleParameters->Shutdown();
        if (entity != nullptr) {
            if (const CharacterSide* character = GetCharacterSide(*entity)) {
                character->PublishBattleParameters(*entity, nullptr);
            }
        }
        ClearBattleParameters();
    }
    m_damageReceiver.Clear();
    m_statusEffects.SetEntityId(0);
    gauge.character = nullptr;
    m_attacks.ReleaseAll();
    ReleaseTargetPoints();
}

void CharacterCombatComponent::ClearBattleParameters()
{
    m_battle = BattleParameters();
    battleParameters = nullptr;
}

void CharacterCombatComponent::ReleaseTargetPoints()
{
    for (uint32_t i = m_targetPointCount; i > 0; --i) {
        ReleaseCounted(m_targetPoints[i - 1]);
    }
    m_targetPointCount = 0;
    ReleaseCounted(m_ownFixedPoint);
    ReleaseCounted(m_ownBodyPoint);
}

void CharacterCombatComponent::OnEntityStateBit(const EntityStateChange& change)
{
    if (change.bit == 0 || change.bit == 9) {
        SetShown(change.enable != 0);
    } else if (change.bit == 1) {
        SetStateBit1(change);
    }
}

bool CharacterCombatComponent::SetReadinessBit(uint32_t n, bool on)
{
    if (n >= kReadinessBitCount) {
        FatalRangeError("invalid bitset position", n);
    }
    m_readiness = on ? (m_readiness | (1u << n)) : (m_readiness & ~(1u << n));
    const bool allReady = m_readiness == kAllReady;
    if (allReady != HasFlag(kFlagAllReady)) {
        flags ^= kFlagAllReady;
        if (auto* access = GetEntity() != nullptr ? GetEntity()->Get<AccessPointComponent>() : nullptr) {
            access->enabled = allReady ? 1 : 0;
        }
    }
    return allReady;
}

void CharacterCombatComponent::SetTargetPointFlags(uint32_t bit, bool clear)
{
    for (uint32_t i = 0; i < m_targetPointCount; ++i) {
        m_targetPoints[i]->SetFlag(bit, clear);
    }
}

void CharacterCombatComponent::SetPartsHideReason(uint32_t reason, bool on)
{
    for (CollisionPartEntry& entry : primaryParts) {
        SetHideReason(entry, reason, on);
    }
    for (CollisionPartEntry& entry : secondaryParts) {
        SetHideReason(entry, reason, on);
    }
    for (CollisionPartEntry& entry : specialParts) {
        if (entry.kind == CollisionPartEntry::kStance) {
            SetHideReason(entry, reason, on);
        }
    }
}

void CharacterCombatComponent::SetShown(bool shown)
{
    SetReadinessBit(kReadyShown, shown);
    if (HasFlag(kFlagHidden) == !shown) {
        return;
    }
    SetPartsHideReason(CollisionPartEntry::kReasonHidden, !shown);
    SetTargetPointFlags(kPointFlagHidden, shown);
    flags = shown ? (flags & ~kFlagHidden) : (flags | kFlagHidden);
}

void CharacterCombatComponent::SetStateBit1(const EntityStateChange& change)
{
    const bool value = change.enable != 0;
    SetReadinessBit(kReadyStateBit1, value);
    if (HasFlag(kFlagStateBit1Clear) == value) {
        return;
    }
    if (change.skipCollisionParts == 0) {
        SetPartsHideReason(CollisionPartEntry::kReasonStateBit1, !value);
    }
    if (change.skipTargetPoints == 0) {
        SetTargetPointFlags(kPointFlagStateBit1, value);
    }
    if (change.skipHitVolumes == 0 && GetEntity() != nullptr) {
        if (const CharacterSide* character = GetCharacterSide(*GetEntity())) {
            character->SetHitVolumeFlag(*GetEntity(), value, kHitVolumeFlagStateBit1);
        }
    }
    flags = value ? (flags | kFlagStateBit1Clear) : (flags & ~kFlagStateBit1Clear);
}

bool CharacterCombatComponent::ApplyToAll(uint32_t statusId, float value, float duration, uint32_t statusFlags)
{
    bool result = m_statusEffects.Apply(statusId, value, duration, statusFlags);
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        result = m_listeners[i]->OnStatusEffectApplied(statusId, value, duration);
    }
    return result;
}

bool CharacterCombatComponent::RemoveFromAll(uint32_t statusId)
{
    const bool result = m_statusEffects.Remove(statusId);
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnStatusEffectRemoved(statusId);
    }
    return result;
}

bool CharacterCombatComponent::IsDefeated() const
{
    return battleParameters != nullptr && battleParameters->IsDefeated();
}

void CharacterCombatComponent::Revive()
{
    Entity* entity = GetEntity();
    if (m_state != nullptr) {
        m_state->ChangeState(kStateSlotIdle, true);
    }
    if (entity != nullptr) {
        if (const CharacterSide* character = GetCharacterSide(*entity)) {
            character->ResetForRevival(*entity);
        }
    }
    if (battleParameters != nullptr) {
        battleParameters->SetCondition(BattleParameters::kConditionDefeated, false, 0);
        battleParameters->AddHp(battleParameters->GetMaxHp());
    }
    flags = IsDefeated() ? (flags | kFlagDefeatHandled) : (flags & ~kFlagDefeatHandled);
}

float CharacterCombatComponent::GetHitPauseValue() const
{
    if (IsDefeated() || HasFlag(kFlagHitPause) || battleParameters == nullptr) {
        return 0.0f;
    }
    return battleParameters->pauseValue;
}

bool CharacterCombatComponent::IsBattleStateFlagSet(bool ignoreWhenDefeated) const
{
    if ((ignoreWhenDefeated && IsDefeated()) || battleParameters == nullptr) {
        return false;
    }
    return (battleParameters->flags & BattleParameters::kFlagBattleState) != 0;
}

void CharacterCombatComponent::SetBattleStateFlag(bool on)
{
    if (battleParameters == nullptr) {
        return;
    }
    if (on) {
        battleParameters->flags |= BattleParameters::kFlagBattleState;
    } else {
        battleParameters->flags &= ~BattleParameters::kFlagBattleState;
    }
    if (m_attached == nullptr) {
        return;
    }
    if (on) {
        m_attached->SetProxyMassOverride(kBattleReachOverride, kBattleReachFactor * RowFloat(battleParameters->GetCharacterRow(), 40 / 4));
    } else {
        m_attached->ClearProxyMassOverride(kBattleReachOverride);
    }
}

bool CharacterCombatComponent::AddListener(CharacterCombatListener* listener)
{
    if (listener == nullptr || m_listenerCount == kMaxListeners) {
        return false;
    }
    m_listeners[m_listenerCount++] = listener;
    return true;
}

void CharacterCombatComponent::RemoveListener(CharacterCombatListener* listener)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        if (m_listeners[i] != listener) {
            m_listeners[kept++] = m_listeners[i];
        }
    }
    for (uint32_t i = kept; i < m_listenerCount; ++i) {
        m_listeners[i] = nullptr;
    }
    m_listenerCount = kept;
}

bool CharacterCombatComponent::AddTargetPoint(TargetPoint* point)
{
    if (point == nullptr || m_targetPointCount == kMaxTargetPoints) {
        return false;
    }
    point->AddRef();
    m_targetPoints[m_targetPointCount++] = point;
    return true;
}

void CharacterCombatComponent::SetOwnBodyPoint(TargetPoint* point)
{
    AssignCounted(m_ownBodyPoint, point);
}

void CharacterCombatComponent::SetMagicDependency(Resource* resource)
{
    if (m_magicDependency != nullptr && m_magicDependency != resource) {
        ReleaseCounted(m_magicDependency);
    }
    m_magicDependency = resource;
}

CharacterCombatComponent* CharacterCombatComponent::FindCharacterCombatComponent(uint32_t entityId)
{
    ComponentManager* manager =
        g_entityManager != nullptr ? g_entityManager->GetComponentManager(g_componentTypeIndex<CharacterCombatComponent>) : nullptr;
    return manager != nullptr ? ComponentAs<CharacterCombatComponent>(manager->FindComponent(entityId)) : nullptr;
}
