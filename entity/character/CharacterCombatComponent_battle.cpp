// The combat component's battle mode, engagement, frame update and defeat.
#include "entity/character/CharacterCombatComponent.h"

#include <cmath>

#include "data/tables/DataRow.h"
#include "entity/character/CharacterAiSide.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityReference.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "entity/util/XorShift128.h"
#include "game/services/TargetPoint.h"
#include "gameplay/BattleActionRequest.h"
#include "gameplay/DifficultyLevel.h"
#include "gameplay/EquippedItems.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "gameplay/SlowMotionController.h"
#include "nav/NavPathQuery.h"
#include "physics/CollisionQueryManager.h"
#include "story/EventBus.h"
#include "story/KeyedStateTable.h"
#include "story/Money.h"
#include "story/PlayRecordManager.h"
#include "story/ScriptSystem.h"
#include "story/StageSelectSystem.h"

namespace combat_battle {

constexpr uint32_t kCharacterOriginKind = 1;
constexpr uint32_t kSideParty = 1;
constexpr uint32_t kSideHostile = 2;
constexpr uint32_t kExemptFromEngagement = 8;
constexpr uint32_t kFeatureProximity = 31;
constexpr uint32_t kFeatureBattle = 32;
constexpr uint32_t kRestrictContact = 26;
constexpr uint32_t kRestrictPlayerEngage = 27;
constexpr uint32_t kRestrictEngage = 25;
constexpr uint32_t kRestrictBattle = 29;
constexpr uint32_t kRestrictTargetPoints = 22;
constexpr uint32_t kStatusNoBattleA = 1;
constexpr uint32_t kStatusNoBattleB = 3;
constexpr uint32_t kEventDefeated = 2004;
constexpr uint32_t kEventDefeatedQuietly = 2005;
constexpr uint32_t kEventBattleStarted = 2006;
constexpr uint32_t kEventBattleEnded = 2007;
constexpr uint32_t kPointFlagDefeated = 5;
constexpr uint32_t kReadyTargetPoints = 7;
constexpr uint32_t kLineOfSightLayers = 8;
constexpr uint32_t kCharacterKindFarewell = 6;
constexpr uint32_t kNoFarewellDefinition = 207;
constexpr uint32_t kFarewellSlowMotion = 231;
constexpr uint32_t kFarewellChance = 230;
constexpr uint32_t kDropTable = 601;
constexpr uint32_t kMoneyBonusType = 13;

bool FeatureAllowed(uint32_t feature)
{
    return g_featureRestrictions == nullptr || g_featureRestrictions->IsFeatureAllowed(feature);
}

// Whether the character's chain allows the restriction kind; `missing` when it has no character
// component.
bool ChainAllows(Entity& entity, uint32_t kind, bool missing)
{
    const CharacterSide* character = GetCharacterSide(entity);
    return character != nullptr ? character->CanPerformInChain(entity, kind) : missing;
}

// The state bit the script flow keeps for the entity's placed object: by its layout id when it
// has one, else by the placed object itself; false without either.
bool PlacementStateBit(const Entity& entity)
{
    if (g_keyedStateTable == nullptr) {
        return false;
    }
    if (entity.layoutId != 0) {
        return g_keyedStateTable->IsStateBitSet(
            KeyedStateKey::Make(static_cast<int32_t>(entity.layoutId), EntityReference::kKindLayoutId, 0));
    }
    if (entity.placedObjectHandle != 0) {
        EntityReference placed;
        EntityReference::FromPlacedObject(&placed, entity.placedObjectHandle);
        return g_keyedStateTable->IsStateBitSet(KeyedStateKey::Make(placed.id, placed.kind, placed.handle));
    }
    return false;
}

// Whether `entity` holds status effect 1 or 3 through its battle parameters.
bool HasNoBattleStatus(const BattleParameters* parameters)
{
    return parameters != nullptr &&
           (parameters->HasStatusEffect(kStatusNoBattleA) || parameters->HasStatusEffect(kStatusNoBattleB));
}

}  // namespace combat_battle

namespace cb = combat_battle;

void CharacterCombatComponent::NotifyContact(uint32_t otherEntityId)
{
    ++m_contactCount;
    m_lastContactId = otherEntityId;
    Entity* entity = GetEntity();
    if (entity == nullptr || engagementExemption == cb::kExemptFromEngagement || !cb::FeatureAllowed(cb::kFeatureProximity) ||
        !cb::ChainAllows(*entity, cb::kRestrictContact, true) || battleMode != 0 || g_playerController == nullptr ||
        g_partySystem == nullptr || otherEntityId != g_partySystem->GetLeaderId() || team != cb::kSideHostile) {
        return;
    }
    if (!IsDefeated() && CanEnterBattle()) {
        flags |= kFlagEngagePending;
    }
}

bool CharacterCombatComponent::CanEnterBattle() const
{
    Entity* entity = GetEntity();
    if (entity == nullptr || IsDefeated() || !entity->HasFlag(kEntityActive) || !cb::FeatureAllowed(cb::kFeatureBattle)) {
        return false;
    }
    const auto* requests = entity->Get<ActionRequestComponent>();
    if ((requests != nullptr && requests->GetHeldRequest() != nullptr) || !cb::ChainAllows(*entity, cb::kRestrictBattle, true) ||
        cb::HasNoBattleStatus(battleParameters) || HasFlag(kFlagNoBattle)) {
        return false;
    }
    if (g_playerController == nullptr) {
        return true;
    }
    if (g_playerController->holdParty != 0) {
        return !(team == cb::kSideParty && entity->GetId() != g_playerController->controlledEntityId);
    }
    const uint32_t exempt = g_playerController->exemptEntityIds[0] != 0 ? g_playerController->exemptEntityIds[0]
                                                                        : g_playerController->exemptEntityIds[1];
    return exempt == 0 || entity->GetId() != exempt;
}

void CharacterCombatComponent::ChooseEntryActionOnEntry()
{
    entryActionId = 0;
    if (holdingBattlePose != 0) {
        return;
    }
    Entity* entity = GetEntity();
    const EntryAction& override = m_entryActions[kEntryOverride];
    const EntryAction* chosen = &m_entryActions[kEntryNormal];
    if (override.set != 0 && (override.actionRow != 0 || override.empty != 0)) {
        chosen = &override;
    } else if (entity != nullptr && (entity->layoutId != 0 || entity->placedObjectHandle != 0) && cb::PlacementStateBit(*entity)) {
        chosen = &m_entryActions[kEntryAlternate];
    }
    entryActionId = chosen->actionRow;
}

void CharacterCombatComponent::SetBattleMode(uint8_t mode, bool defer)
{
    const uint8_t old = battleMode;
    if (mode == old) {
        return;
    }
    const bool entering = old <= 1 && (mode == 2 || mode == 3);
    if (entering && !CanEnterBattle()) {
        battleMode = 1;
        return;
    }
    if (entering) {
        ChooseEntryActionOnEntry();
    }
    battleMode = mode;
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    const bool controlled = entity != nullptr && entity->GetId() == combat_lookups::ControlledEntityId();
    switch (mode) {
    case 0:
        ClearThreat();
        if (!controlled) {
            SetTarget(nullptr);
        } else if (!IsDefeated()) {
            PlayBattleEndVoice();
        }
        if (character != nullptr) {
            character->OnBattleLeft(*entity);
        }
        ScheduleAiFarewell();
        entryActionInProgress = 0;
        break;
    case 2:
        engageDelay = RandomUnit(*GetSharedRandomState());
        break;
    case 3: {
        if (g_slowMotionController != nullptr) {
            g_slowMotionController->battleVoice = false;
        }
        if (entryActionId != 0 && m_damageReceiver.GetPendingReaction() == nullptr) {
            if (defer) {
                flags |= kFlagEntryActionPending;
            } else {
                IssueEntryAction();
            }
        }
        holdingBattlePose = 0;
        const DataRow* profile = GetGuardProfile();
        if (profile != nullptr) {
            guardBreakRecoveryTimer = RowFloat(profile, 20 / 4);
        }
        if (character != nullptr) {
            character->OnBattleDrawn(*entity);
        }
        break;
    }
    default:
        break;
    }
    if (character != nullptr) {
        character->SetInBattle(*entity, mode == 2 || mode == 3);
    }
    auto* modelSet = entity != nullptr ? entity->Get<ModelSetComponent>() : nullptr;
    if (entering) {
        BroadcastBattleEvent(cb::kEventBattleStarted);
        for (uint32_t i = 0; i < m_listenerCount; ++i) {
            m_listeners[i]->OnBattleStarted();
        }
        if (modelSet != nullptr) {
            modelSet->rootModelFlags |= ModelSetComponent::kRootFlagInBattle;
        }
    } else if ((old == 2 || old == 3) && mode == 0) {
        BroadcastBattleEvent(cb::kEventBattleEnded);
        for (uint32_t i = 0; i < m_listenerCount; ++i) {
            m_listeners[i]->OnBattleEnded();
        }
        if (modelSet != nullptr) {
            modelSet->rootModelFlags &= ~ModelSetComponent::kRootFlagInBattle;
        }
    }
    if (entering && team == cb::kSideHostile && engagementExemption != cb::kExemptFromEngagement && entity != nullptr) {
        if (const CharacterAiSide* ai = GetCharacterAiSide()) {
            ai->EngageGroupOf(entity->GetId());
            if (combat_lookups::ControlledEntityId() != 0) {
                ai->EngageGroupOf(combat_lookups::ControlledEntityId());
            }
        }
    }
}

void CharacterCombatComponent::BroadcastBattleEvent(uint32_t eventId)
{
    Entity* entity = GetEntity();
    if (g_eventBus == nullptr || entity == nullptr) {
        return;
    }
    GameEvent event;
    event.Add(GameEvent::kKindEventId, eventId);
    event.Add(GameEvent::kKindFirstParam + 3, entity->GetId());
    event.Add(GameEvent::kKindEntityId, entity->layoutId);
    g_eventBus->Broadcast(event);
}

void CharacterCombatComponent::PlayBattleEndVoice()
{
    if (g_slowMotionController != nullptr && g_slowMotionController->voiceSuppressed) {
        return;
    }
    Entity* speaker = combat_lookups::FindLiveEntity(g_partySystem != nullptr ? g_partySystem->currentSpeakerId : 0);
    const CharacterSide* character = speaker != nullptr ? GetCharacterSide(*speaker) : nullptr;
    if (character == nullptr) {
        return;
    }
    const int32_t percent = battleParameters != nullptr ? battleParameters->GetHpPercent() : 0;
    const uint32_t band = percent >= 70 ? 0 : (percent >= 30 ? 1 : 2);
    uint32_t first = 1401;
    if (g_slowMotionController != nullptr && g_slowMotionController->battleVoice) {
        first = 1410;
    } else if (const uint32_t variant = character->GetVoiceVariant(*GetEntity()); variant == 1 || variant == 2) {
        first = variant == 1 ? 1404 : 1407;
    }
    character->PlayCharacterSound(*speaker, first + band);
}

void CharacterCombatComponent::ScheduleAiFarewell()
{
    Entity* entity = GetEntity();
    const auto* status = entity != nullptr ? entity->Get<CharacterStatusComponent>() : nullptr;
    const CharacterAiSide* ai = GetCharacterAiSide();
    if (status == nullptr || ai == nullptr || status->characterKind != cb::kCharacterKindFarewell ||
        RowWord(status->GetDefinitionRow(), 88 / 4) == 2 || status->GetDefinitionId() == cb::kNoFarewellDefinition) {
        return;
    }
    uint32_t value = 0;
    if (g_slowMotionController != nullptr && g_slowMotionController->battleVoice) {
        value = cb::kFarewellSlowMotion;
    } else if (NextRandomWord(*GetSharedRandomState()) % 100 < 60) {
        value = cb::kFarewellChance;
    }
    if (value != 0) {
        ai->SetFarewell(*entity, value);
    }
}

void CharacterCombatComponent::IssueEntryAction()
{
    Entity* entity = GetEntity();
    auto* requests = entity != nullptr ? entity->Get<ActionRequestComponent>() : nullptr;
    if (requests == nullptr) {
        return;
    }
    BattleActionRequest request;
    request.actionRowId = entryActionId;
    request.SetTarget(GetActiveTarget(true));
    entryActionInProgress = 1;
    requests->SetPendingRequest(request, false);
}

bool CharacterCombatComponent::ShouldEngage() const
{
    Entity* entity = GetEntity();
    if (entity == nullptr || engagementKind == 1 || team != cb::kSideHostile || engagementExemption == cb::kExemptFromEngagement ||
        !cb::FeatureAllowed(cb::kFeatureProximity)) {
        return false;
    }
    Entity* player = combat_lookups::FindLiveEntity(combat_lookups::ControlledEntityId());
    const CharacterSide* playerCharacter = player != nullptr ? GetCharacterSide(*player) : nullptr;
    if (playerCharacter == nullptr || !playerCharacter->CanPerformInChain(*player, cb::kRestrictPlayerEngage) ||
        !cb::ChainAllows(*entity, cb::kRestrictEngage, true)) {
        return false;
    }
    if (cb::HasNoBattleStatus(battleParameters) || IsDefeated() || IsArmed() ||
        (engageRadius <= 0.0f && secondEngageRadius <= 0.0f)) {
        return false;
    }
    const auto* playerCombat = player->Get<CharacterCombatComponent>();
    TargetPoint* own = m_ownBodyPoint;
    TargetPoint* theirs = playerCombat != nullptr ? playerCombat->GetOwnBodyPoint() : nullptr;
    if (own == nullptr || theirs == nullptr) {
        return false;
    }
    const float r1 = own->GetRadius();
    const float r2 = theirs->GetRadius();
    const Vector3 from = own->GetPosition().GetAbsolutePosition();
    const Vector3 to = theirs->GetPosition().GetAbsolutePosition();
    const Vector3 offset{to.x - from.x, to.y - from.y, to.z - from.z};
    const float d = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;

    bool passed = false;
    if (engageRadius > 0.0f) {
        bool applies = true;
        if (engagementKind == 4) {
            applies = cb::PlacementStateBit(*entity);
        } else if (engagementKind == 3) {
            const uint32_t stance = playerCharacter->GetStanceValue(*player);
            applies = cb::PlacementStateBit(*entity) || stance == 1 || stance == 2;
        }
        const float reach = r1 + engageRadius + r2;
        TargetMeasure measure;
        if (applies && d <= reach * reach && own->MeasureTo(*theirs, &measure)) {
            Vector3 toPlayer{measure.dx, 0.0f, measure.dz};
            const float length = std::sqrt(toPlayer.x * toPlayer.x + toPlayer.z * toPlayer.z);
            if (length > 0.0f) {
                toPlayer = Vector3{toPlayer.x / length, 0.0f, toPlayer.z / length};
            }
            float rotation[3] = {};
            if (entity->GetSceneNode() != nullptr) {
                const float* euler = entity->GetSceneNode()->GetRotation();
                rotation[0] = euler[0], rotation[1] = euler[1], rotation[2] = euler[2];
            }
            Vector3 forward;
            ForwardFromRotation(&forward, rotation);
            passed = AngleBetweenDirections(toPlayer, forward) <= engageViewAngle * 3.14159265f / 180.0f * 0.5f;
        }
    }
    if (!passed) {
        if (secondEngageRadius <= 0.0f) {
            return false;
        }
        const float reach = secondEngageRadius + r1 + r2;
        if (d > reach * reach) {
            return false;
        }
    }
    CollisionRayHit blocker;
    if (g_collisionQueryManager != nullptr &&
        g_collisionQueryManager->CastClosestHit(0.0f, own->GetPosition(), offset, cb::kLineOfSightLayers, &blocker)) {
        return false;
    }
    WorldPosition here;
    WorldPosition there;
    entity->GetWorldPosition(&here);
    player->GetWorldPosition(&there);
    NavPathQuery query;
    query.Run(here, there, entity->Get<NavigationAgentComponent>());
    return query.state == NavPathQuery::kFinished && query.reachable;
}

void CharacterCombatComponent::Update(float seconds, float unscaledSeconds)
{
    Entity* entity = GetEntity();
    if (entity == nullptr || entity->IsStateBitSet(0) || !entity->HasFlag(kEntityActive)) {
        return;
    }
    gauge.Step(seconds);
    // The damage receiver lets the last frame's hit records go.
    m_damageReceiver.Step();
    m_statusEffects.Step(seconds);
    if (HasFlag(kFlagEntryActionPending)) {
        if (m_damageReceiver.GetPendingReaction() == nullptr) {
            IssueEntryAction();
        }
        flags &= ~kFlagEntryActionPending;
    }
    UpdateTargetPresentation();
    if (entity->GetCharacterComponent() != nullptr && battleParameters != nullptr && !HasFlag(kFlagDefeatHandled) &&
        battleParameters->IsDefeated()) {
        Defeat(false);
    }
    if (HasFlag(kFlagHitPause) && !m_damageReceiver.IsReactionBusy() && battleParameters != nullptr &&
        battleParameters->pauseValue == 0.0f) {
        flags &= ~kFlagHitPause;
    }
    if (battleMode == 0 && !IsDefeated() && (HasFlag(kFlagEngagePending) || ShouldEngage())) {
        flags &= ~kFlagEngagePending;
        SetBattleMode(3);
    }
    UpdateThreat(seconds);

    bool groupEngaged = false;
    const CharacterAiSide* ai = GetCharacterAiSide();
    if (ai != nullptr && ai->FindGroupOfMember(entity->GetId(), &groupEngaged)) {
        if (team == cb::kSideParty && !groupEngaged && (g_scriptSystem == nullptr || !g_scriptSystem->IsHoldingBattle())) {
            SetBattleMode(0);
        }
        if (battleMode == 1 && CanEnterBattle()) {
            SetBattleMode(3);
        } else if (battleMode == 2) {
            engageDelay -= seconds;
            if (engageDelay <= 0.0f) {
                engageDelay = 0.0f;
                SetBattleMode(3);
            }
        }
    }
    if (battlePoseWanted != 0 && battleMode < 2) {
        holdingBattlePose = m_state != nullptr && m_state->CurrentStateHasBattleAction() ? 1 : 0;
    }

    guardBreakRecoveryTimer = guardBreakRecoveryTimer - seconds > 0.0f ? guardBreakRecoveryTimer - seconds : 0.0f;
    hitByPlayerTimer = hitByPlayerTimer - unscaledSeconds > 0.0f ? hitByPlayerTimer - unscaledSeconds : 0.0f;
    if (hitStreakTimer > 0.0f) {
        hitStreakTimer -= unscaledSeconds;
        if (hitStreakTimer <= 0.0f) {
            hitStreakTimer = 0.0f;
            consecutiveHits = 0;
        }
    }
    SetReadinessBit(cb::kReadyTargetPoints, HasUsableTargetPoint() && cb::ChainAllows(*entity, cb::kRestrictTargetPoints, true));

    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->Update(seconds);
    }
    const uint32_t latched = (HasFlag(kFlagMark) ? kFlagLatchedMark : 0) | (HasFlag(kFlagFlaggedHit) ? kFlagLatchedFlaggedHit : 0) |
                             (HasFlag(kFlagActionEnd) ? kFlagLatchedActionEnd : 0);
    flags = (flags & ~(kFlagLatchedMark | kFlagLatchedFlaggedHit | kFlagLatchedActionEnd | kFlagMark | kFlagFlaggedHit | kFlagActionEnd)) |
            latched;
}

uint32_t CharacterCombatComponent::ComputeMoneyAward() const
{
    if (team != cb::kSideHostile || battleParameters == nullptr) {
        return 0;
    }
    const DataRow* row = battleParameters->GetCharacterRow();
    const DataRow* levelRow = battleParameters->GetLevelRow();
    uint32_t column = 0;
    switch (RowWord(row, 4 / 4)) {
    case 2: column = 12 / 4; break;
    case 3: column = 20 / 4; break;
    case 4:
    case 5: column = 28 / 4; break;
    default: return 0;
    }
    // Both table values are 32-bit; their product can pass 32 bits, so it is taken in 64.
    const uint64_t e = uint64_t(RowWord(levelRow, column)) * RowWord(row, 32 / 4);
    if (e / 100 == 0) {
        return 0;
    }
    const uint32_t penalty = g_playRecordManager != nullptr && g_playRecordManager->GetCurrentRow() != nullptr ? 1 : 0;
    const int64_t factor = int64_t(SumEquipmentBonus(cb::kMoneyBonusType)) + 100 - 80 * int64_t(penalty);
    const int64_t award = factor > 0 ? int64_t(e / 100) * factor / 100 : 0;
    if (award < 1) {
        return 1;
    }
    return award > int64_t(kMaxMoney) ? kMaxMoney : static_cast<uint32_t>(award);
}

void CharacterCombatComponent::PayDefeatRewards()
{
    Entity* entity = GetEntity();
    if (entity == nullptr || (g_stageSelectSystem != nullptr && g_stageSelectSystem->GetSelectedStage() != nullptr)) {
        return;
    }
    if (const CharacterAiSide* ai = GetCharacterAiSide()) {
        if (rewardA != 0) {
            ai->RegisterReward(rewardA);
        }
        if (rewardB != 0 && FindTableRowByPair(cb::kDropTable, rewardB, GetDifficultyTier(GetDifficultyLevel())) != nullptr) {
            ai->QueueDropPlacement(entity->GetId(), rewardB);
        }
    }
    if (team == cb::kSideHostile) {
        if (const uint32_t award = ComputeMoneyAward(); award != 0) {
            AddMoney(award);
        }
    }
}

void CharacterCombatComponent::Defeat(bool quiet)
{
    flags |= kFlagDefeatHandled;
    if (quiet && battleParameters != nullptr) {
        battleParameters->SetDefeated();
    }
    SetBattleMode(0);
    SetTargetPointFlags(cb::kPointFlagDefeated, false);
    if (!quiet) {
        PayDefeatRewards();
    }
    Entity* entity = GetEntity();
    if (entity != nullptr) {
        if (const CharacterSide* character = GetCharacterSide(*entity)) {
            character->OnDefeated(*entity, quiet);
        }
    }
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        if (quiet) {
            m_listeners[i]->OnDefeatedQuietly();
        } else {
            m_listeners[i]->OnDefeated();
        }
    }
    if (entity == nullptr || OriginKind(entity->GetOriginId()) != cb::kCharacterOriginKind || g_eventBus == nullptr) {
        return;
    }
    GameEvent event;
    event.Add(GameEvent::kKindEventId, quiet ? cb::kEventDefeatedQuietly : cb::kEventDefeated);
    event.AddEntityArguments(entity->GetId(), entity->layoutId, entity->placedObjectHandle);
    event.Add(GameEvent::kKindFirstParam, OriginRowId(entity->GetOriginId()));
    g_eventBus->Broadcast(event);
}
