#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/util/XorShift128.h"
#include "gameplay/ActionRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "story/CharacterTimelinePlayer.h"
#include "story/EventBus.h"

namespace {

constexpr uint64_t kFrameClearedFlags = (uint64_t(1) << 2) | (uint64_t(1) << 26);
constexpr uint32_t kLockFrameBit = 1u << 5;
constexpr float kNoLayerBlend = -100.0f;
// The layer whose partial mask times out.
constexpr uint32_t kPartialMaskLayer = 1;
// Stuck-detector bits that follow the party leader, and the requests dropped once free again.
constexpr uint32_t kStuckLeaderBits = (1u << 2) | (1u << 5);
constexpr uint32_t kStuckRequestBits = (1u << 3) | (1u << 6) | (1u << 7);
// The game event of a character that got stuck.
constexpr uint32_t kStuckEvent = 2019;
// Vertical-motion flag word bit 2: the fall factor is switched off for good this frame.
constexpr uint32_t kFallFactorReset = 1u << 2;
constexpr float kLifecycleEpsilon = 1.1920929e-7f;
// Entity flag: carried along only; it starts no action of its own.
constexpr uint32_t kEntityCarriedOnlyFlag = 0x200;
// The running gait: no idle variant while running.
constexpr int32_t kIdleVariantRunGait = 4;
// Flag bit 20 and ground-hit flag bit 9: the character stands where its idle variant is kept.
constexpr uint64_t kKeepIdleVariantFlag = uint64_t(1) << 20;
constexpr uint32_t kKeepIdleVariantGroundBit = 1u << 9;
// Below this much time on a steep slope the character stands as on level ground.
constexpr float kIdleVariantSlopeSeconds = 0.1f;
constexpr uint32_t kAlternatePoseRequest = 1;
// Bytes of the pose row that ask for an idle variant (on a slope, where it is kept), and the
// animation-set columns that give it.
constexpr uint32_t kPoseSlopeVariantByte = 24;
constexpr uint32_t kPoseLevelVariantByte = 25;
constexpr uint32_t kAnimationSetSlopeVariantColumn = 7;
constexpr uint32_t kAnimationSetLevelVariantColumn = 8;

// The character looks in its primary mode with its weapon held ready, or while its battle action
// is of kind 1 (column 4 of its row).
constexpr int32_t kLookPrimaryWeaponMode = 3;
constexpr uint32_t kBattleActionKindColumn = 4;
constexpr uint32_t kLookPrimaryActionKind = 1;

bool IsForeignStateBit(uint32_t bit)
{
    return bit == 1 || bit == 2 || bit == 9;
}

}  // namespace

void CharacterComponent::OnEntityStateBit(const EntityStateChange& change)
{
    if (IsForeignStateBit(change.bit) || change.bit >= kStateBitCount) {
        return;
    }
    const uint32_t before = stateOffBits;
    const uint32_t bit = 1u << change.bit;
    stateOffBits = change.enable == 0 ? (stateOffBits | bit) : (stateOffBits & ~bit);
    if (before == 0 && stateOffBits != 0) {
        soundLoops.Stop();
    }
}

void CharacterComponent::BeginFrame(float frameSeconds)
{
    if (IsSuspended()) {
        return;
    }
    frameStartGait = static_cast<uint32_t>(GetGait());
    turnValue = 0.0f;
    motionWordValue = 0.0f;
    flags &= ~kFrameClearedFlags;
    movementLock.block &= ~kLockFrameBit;
    if (pendingStateSetRowId != 0) {
        SetStateSetRow(pendingStateSetRowId);
        pendingStateSetRowId = 0;
    }

    // The speed limits of slots 0 and 1 do not hold while the weapon is out.
    if (attachment != nullptr) {
        weaponMode = attachment->battleMode;
    }
    const bool weaponOut = weaponMode == 2 || weaponMode == 3;
    movement.limitFlags = weaponOut ? (movement.limitFlags | MovementParameters::kLimitIgnoreFirstSlots)
                                    : (movement.limitFlags & ~MovementParameters::kLimitIgnoreFirstSlots);
    ActionRestrictions::BuildMaskTable();
    parameterFades.Update(frameSeconds);

    for (CharacterMaskLayer& layer : slots.layers) {
        layer.blendTime = kNoLayerBlend;
        layer.option = 0;
    }
    if (slots.partialMaskTimer > 0.0f) {
        slots.partialMaskTimer -= frameSeconds;
        if (slots.partialMaskTimer < 0.0f) {
            slots.SetPartialMask(true, kPartialMaskLayer, -1.0f, 0);
        }
    }
    ApplyHolderRequests();
    if (pairGuest.enabled != 0 && !pairGuest.IsReady()) {
        pairGuest.Update(frameSeconds);
    }
    if (pairHost.pending != 0) {
        pairHost.Update(frameSeconds);
    }

    SpeedTerms& vertical = verticalMotion.speed;
    if ((vertical.flags9 & kFallFactorReset) != 0) {
        vertical.factor = -1.0f;
        vertical.flags9 = 0;
    }
    soundLoops.Update();

    UpdateStuckDetector();
    UpdateIdleVariant();
    RefreshObjectPushClass();
    RefreshNavigationObjectFlag();

    if (gaitRefreshTimer > kLifecycleEpsilon) {
        gaitRefreshTimer -= frameSeconds;
        if (gaitRefreshTimer < kLifecycleEpsilon) {
            // The linked model entities' states are reset here once the model links exist.
            gaitRefreshTimer = 0.0f;
        }
    }
}

void CharacterComponent::ApplyHolderRequests()
{
    static constexpr const char* kHolderNodes[2] = {"holder", "subholder"};
    if (model == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        HolderRequest& request = holderRequests[i];
        if (request.dirty == 0) {
            continue;
        }
        request.dirty = 0;
        const uint8_t value = request.level1 != 0 ? request.level1 : request.level0;
        if (value != 0) {
            model->SetNodeVisible(kHolderNodes[i], value == 1);
        }
    }
}

void CharacterComponent::UpdateStuckDetector()
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    StuckDetector& detector = stuckDetector;
    if (entity == nullptr || !entity->HasFlag(kEntityActive) || (detector.flags & StuckDetector::kOff) != 0) {
        return;
    }
    const bool leader = IsPartyLeaderId(entityId);
    detector.flags = leader ? (detector.flags | kStuckLeaderBits) : (detector.flags & ~kStuckLeaderBits);
    if (detector.flags == 0) {
        return;
    }
    const bool wasStuck = (detector.flags & StuckDetector::kStuck) != 0;
    const bool stuck = detector.Check() != 0;
    detector.flags = stuck ? (detector.flags | StuckDetector::kStuck) : (detector.flags & ~StuckDetector::kStuck);
    if (wasStuck && !stuck) {
        // Free again: the requests and what the detector saw start over.
        detector.flags &= ~kStuckRequestBits;
        detector.timer = 0;
        detector.height = -3.4028235e38f;
    } else if (!wasStuck && stuck && g_eventBus != nullptr) {
        const GameEventArgument arguments[] = {
            {GameEvent::kKindFirstParam + 3, entity->GetId()},
            {GameEvent::kKindEntityId, entity->GetLinkId()},
        };
        g_eventBus->Broadcast(kStuckEvent, arguments, 2);
    }
}

void CharacterComponent::UpdateIdleVariant()
{
    CharacterTimelinePlayer* player = timelinePlayer;
    if (player == nullptr || (player->status & CharacterTimelinePlayer::kIdleVariantsTracked) == 0) {
        return;
    }
    bool modulesHold = false;
    if (IsPartyLeaderId(entityId)) {
        Entity* entity = selfEntity != nullptr ? selfEntity : GetEntity();
        const auto* modules = entity != nullptr ? entity->Get<BehaviourModuleComponent>() : nullptr;
        modulesHold = modules != nullptr && ((modules->flags & BehaviourModuleComponent::kNoIdleVariantBits) != 0 ||
                                             modules->GetTopModuleStepFlag());
    }
    if (GetGait() == kIdleVariantRunGait || modulesHold) {
        player->idleVariant = 0;
    } else if ((flags & kKeepIdleVariantFlag) != 0 || (groundHit.flags & kKeepIdleVariantGroundBit) != 0) {
        // Standing where the variant is kept: the pose may ask for its level-ground variant.
        if (player->idleVariant == 0 && RowByte(player->currentPoseRow, kPoseLevelVariantByte) != 0) {
            player->idleVariant = RowWord(player->animationSetRow, kAnimationSetLevelVariantColumn);
        }
    } else if (steepSlopeTime < kIdleVariantSlopeSeconds) {
        player->idleVariant = 0;
    } else if (player->idleVariant == 0 && RowByte(player->currentPoseRow, kPoseSlopeVariantByte) != 0) {
        player->idleVariant = RowWord(player->animationSetRow, kAnimationSetSlopeVariantColumn);
    }

    const bool alternatePose = g_gameConditionManager != nullptr &&
                               (g_gameConditionManager->conditionWord & GameConditionManager::kAlternatePoseBit) != 0;
    player->SetPoseRequest(kAlternatePoseRequest, alternatePose);
    if (const AnimationComponent* bound = GetBoundAnimation()) {
        FollowAnimationModeForHitVolumes(bound->GetModeWord());
    }
}

void CharacterComponent::UpdateDeferredRequests(float frameSeconds)
{
    if (IsSuspended()) {
        return;
    }
    if (slots.linkedEntity != nullptr) {
        slots.PublishTargets(false, IsLookingAsPrimary());
        slots.PublishTargetPoint();
    }
    for (TimelineSlotRequest& request : timelineSlotRequests) {
        request.Update();
    }
    // The ledge detector: off under a control mode; the party leader's follows its permissions
    // (the behaviour modules give no ledge mode yet); any other character's follows its row.
    if (controlModeRow != nullptr) {
        ledgeDetector.enabled = 0;
    } else if (g_playerController != nullptr && IsPartyLeaderId(entityId)) {
        ledgeDetector.enabled = CanUseLedgeActions() ? 1 : 0;
        ledgeDetector.mode = 0;
        ledgeDetector.leader = 1;
    } else {
        ledgeDetector.leader = 0;
        ledgeDetector.enabled = ledgeDetector.rowByte;
    }

    // The movement lock's timer runs on below 0; callers read the sign.
    if (movementLock.value > 0.0f) {
        movementLock.value -= frameSeconds;
    }
}

bool CharacterComponent::IsLookingAsPrimary() const
{
    if (attachment != nullptr && attachment->battleMode == kLookPrimaryWeaponMode) {
        return true;
    }
    const BattleActionController* controller = state != nullptr ? state->battleActionController.get() : nullptr;
    const BattleAction* action = controller != nullptr ? controller->GetActiveAction() : nullptr;
    return action != nullptr && RowWord(action->row, kBattleActionKindColumn) == kLookPrimaryActionKind;
}

void CharacterComponent::OnAfterActivation()
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    CharacterTimelinePlayer* player = timelinePlayer;
    if (animation != nullptr && player != nullptr && !player->HasCurrentTimeline() && player->hasTimelineSet &&
        (entity == nullptr || !entity->HasFlag(kEntityCarriedOnlyFlag))) {
        player->ResetTimelines();
        ActionPlayParams params;
        params.phase = RandomUnit(*GetSharedRandomState());
        params.secondBlend = 0.0f;
        PlayAction(kIdleAction, params, nullptr);
    }
    if (pairGuest.partnerId != 0 && pairGuest.enabled != 0 && (pairGuest.flags & PairLink::kFollowsIdle) != 0) {
        pairGuest.Play(kIdleAction);
    }
}

void CharacterComponentManager::OnAfterActivation(EntityManager&, Entity& entity)
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->OnAfterActivation();
    }
}
